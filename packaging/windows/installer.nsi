; The Windows installer of the QR-5820 updater: per machine into Program Files, with an uninstaller listed in
; Add/Remove Programs; /S installs and uninstalls silently.
; packaging/windows/CMakeLists.txt runs it (make windows-installer):
;   makensis -DVERSION=x.y.z -DSTAGE=<folder of the files> -DOUTFILE=<setup.exe>
;            [-DICON=<the programs' .ico>] [-DWITH_DESKTOP_PROGRAM] installer.nsi
; STAGE holds qr5820.exe, README.md, json-schema.md, copyright.txt and, with WITH_DESKTOP_PROGRAM, the desktop program
; qr5820-updater.exe, which then also gets a Start-menu shortcut.

!ifndef VERSION | STAGE | OUTFILE
  !error "makensis needs -DVERSION, -DSTAGE and -DOUTFILE"
!endif

; 64-bit throughout: the programs are 64-bit, and a 32-bit installer does not even start under a wine64 alone.
Unicode true
Target amd64-unicode

!include MUI2.nsh
!include FileFunc.nsh

!define PRODUCT "QR5820 Updater"
!define PUBLISHER "qr5820-updater developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\qr5820-updater"
!define DESKTOP_PROGRAM "qr5820-updater.exe"
!define UNINSTALLER "uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ManifestDPIAware true
ShowInstDetails show
ShowUninstDetails show

!define MUI_ABORTWARNING
!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/copyright.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright 2026 the ${PUBLISHER}"

; The registry's 64-bit view and the shortcuts of all users, for the installer and the uninstaller alike.
Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  File "${STAGE}/qr5820.exe"
  File "${STAGE}/README.md"
  File "${STAGE}/json-schema.md"
  File "${STAGE}/copyright.txt"
!ifdef WITH_DESKTOP_PROGRAM
  File "${STAGE}/${DESKTOP_PROGRAM}"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\${DESKTOP_PROGRAM}" "" "$INSTDIR\${DESKTOP_PROGRAM}" 0 \
                 SW_SHOWNORMAL "" "Write the radio's firmware"
  !define DISPLAY_ICON "$INSTDIR\${DESKTOP_PROGRAM}"
!else
  !define DISPLAY_ICON "$INSTDIR\qr5820.exe"
!endif
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "${DISPLAY_ICON}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Exactly what an installation of any version puts there, the desktop program and its shortcut included; the
; folder goes only when nothing else was put into it.
Section "Uninstall"
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\qr5820.exe"
  Delete "$INSTDIR\${DESKTOP_PROGRAM}"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\json-schema.md"
  Delete "$INSTDIR\copyright.txt"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

# qr5820_windows_resources(target description): gives a Windows program of the project its icon
# (group 36), version information and manifest (src/resources/windows/). The icon and the banner
# picture are drawn once per build by the artwork tool (a native one in a cross build).

set(QR5820_WINDOWS_ARTWORK_DIR ${PROJECT_BINARY_DIR}/artwork-windows)
set(QR5820_WINDOWS_ICON ${QR5820_WINDOWS_ARTWORK_DIR}/qr5820-updater.ico)
set(QR5820_WINDOWS_BANNER ${QR5820_WINDOWS_ARTWORK_DIR}/banner.bmp)
set(QR5820_WINDOWS_RESOURCE_IDS ${PROJECT_SOURCE_DIR}/src/resources/windows/resource_ids.h)

if(NOT TARGET qr5820_windows_artwork)
  add_custom_command(OUTPUT ${QR5820_WINDOWS_ICON} ${QR5820_WINDOWS_BANNER}
    COMMAND artwork_tool ${QR5820_WINDOWS_ARTWORK_DIR}
    DEPENDS artwork_tool
    COMMENT "Drawing the icon and the banner picture of the Windows programs"
    VERBATIM)
  add_custom_target(qr5820_windows_artwork DEPENDS ${QR5820_WINDOWS_ICON} ${QR5820_WINDOWS_BANNER})
endif()

function(qr5820_windows_resources target description)
  set(QR5820_RC_PROGRAM ${target})
  set(QR5820_RC_DESCRIPTION ${description})
  # Windows counts versions in four parts.
  set(QR5820_RC_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  string(REPLACE "." "," QR5820_RC_VERSION_COMMAS ${QR5820_RC_VERSION})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(QR5820_RC_MANIFEST ${dir}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/src/resources/windows/program.manifest.in ${QR5820_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/src/resources/windows/program.rc.in ${dir}/${target}.rc @ONLY)

  target_sources(${target} PRIVATE ${dir}/${target}.rc)
  # The resource compiler reports no dependencies of its own.
  set_source_files_properties(${dir}/${target}.rc PROPERTIES
    INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}/src/resources/windows
    OBJECT_DEPENDS "${QR5820_WINDOWS_ICON};${QR5820_RC_MANIFEST};${QR5820_WINDOWS_RESOURCE_IDS}")
  add_dependencies(${target} qr5820_windows_artwork)
endfunction()

// The identifiers of the desktop program's Windows resources and dialog controls, read by the
// resource compiler and by the code alike, hence plain defines.
#pragma once

#define IDI_APP 36
#define IDB_BANNER 17

#define IDD_ABOUT 18
#define IDD_UPDATER 19
#define IDD_SPECIAL_SETTINGS 20

// The main dialog.
#define IDC_WRITE 16
#define IDC_PROGRESS 22
#define IDC_PORT_LIST 1009
#define IDC_SPECIAL_SETTINGS 1021
#define IDC_CHECKSUM 1024
#define IDC_SPEED_LIST 1025
#define IDC_BOOT_CHECKSUM 1026
#define IDC_BOOT_VERSION 1027
#define IDC_BOOT_VERSION_LABEL 1028
#define IDC_BOOT_CHECKSUM_LABEL 1029

// Special Settings.
#define IDC_USE_USER_FILE 1008
#define IDC_PATH 1010
#define IDC_REFER 1006
#define IDC_NORMAL_SPEED 1012
#define IDC_HIGH_SPEED 1013

// The About box.
#define IDC_ABOUT_SECOND_LINE 1022
#define IDC_ABOUT_PRODUCT 1023

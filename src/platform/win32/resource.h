// Resource numbers shared by veld.rc and the dialog code. Plain defines: windres reads this too.
#ifndef VELD_WIN32_RESOURCE_H
#define VELD_WIN32_RESOURCE_H

#define IDD_SETUP 101
#define IDB_BANNER 2001
#define IDI_VELD 1

#define IDC_RUN 1001
#define IDC_EXIT 1002
#define IDC_FULLSCREEN 1003
#define IDC_LOOP 1004
#define IDC_MODES 1005
#define IDC_ASPECTS 1006
#define IDC_ANTIALIAS 102

#endif

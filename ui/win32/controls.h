/* Form1's controls: their ids and kinds, shared by the resource script's
   control table and the code that reads it. */
#ifndef RESCASE_UI_WIN32_CONTROLS_H
#define RESCASE_UI_WIN32_CONTROLS_H

#define IDC_BTN_SELECTFOLDER 101
#define IDC_BTN_RENAME 102
#define IDC_TXT_FOLDERPATH 103
#define IDC_LABEL9 104

#define CONTROL_BUTTON 1
#define CONTROL_LABEL 2

#endif

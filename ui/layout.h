/* The window's layout: places and sizes in pixels at 96 dpi, which each
   window scales with the screen's. Plain definitions, so that the Win32
   resource script can use them as well as the code and the tests. */
#ifndef RESCASE_UI_LAYOUT_H
#define RESCASE_UI_LAYOUT_H

/* Form1: the corner of its frame on the screen, and its client area. */
#define FORM1_LEFT 194
#define FORM1_TOP 219
#define FORM1_CLIENT_WIDTH 680
#define FORM1_CLIENT_HEIGHT 115

#define BTN_SELECTFOLDER_LEFT 8
#define BTN_SELECTFOLDER_TOP 8
#define BTN_RENAME_LEFT 8
#define BTN_RENAME_TOP 40
#define BUTTON_WIDTH 137
#define BUTTON_HEIGHT 25

/* The labels are sized to their texts; with the first texts and the
   window's font that comes to these sizes. */
#define TXT_FOLDERPATH_LEFT 152
#define TXT_FOLDERPATH_TOP 8
#define TXT_FOLDERPATH_WIDTH 528
#define TXT_FOLDERPATH_HEIGHT 13
#define LABEL9_LEFT 8
#define LABEL9_TOP 82
#define LABEL9_WIDTH 636
#define LABEL9_HEIGHT 26

/* "MS Sans Serif", 11 pixels high: 8 points at 96 dpi. */
#define FORM1_FONT_PIXELS 11

#endif

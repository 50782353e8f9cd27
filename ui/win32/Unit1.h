#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "ui/win32/link_label.h"

// The program's one window: two buttons, the folder label and the maker's
// link, created from the control table in Unit1.rc and scaled with the dpi
// of the monitor it is on. It holds no state beyond its controls.
class TForm1 {
 public:
  // Creates the window, hidden. Throws std::runtime_error, saying why,
  // when the window or one of its controls cannot be created.
  TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;
  ~TForm1();

  HWND Handle() const { return handle_; }
  void Show(int showCommand);

  // Asks for a folder and converts everything below it to lower-case names.
  // Every control stays enabled meanwhile: a click during the walk runs a
  // whole second conversion inside the first.
  void btn_selectFolderClick();

  void Label9Click();
  void Label9MouseEnter();
  void Label9MouseLeave();

  // The controls, as the layout creates them.
  HWND btn_selectFolder = nullptr;
  HWND btn_ReName = nullptr;
  HWND txt_folderPath = nullptr;
  HWND Label9 = nullptr;

  // The folder label's new text, the label sized to it.
  void SetFolderLabel(const wchar_t* text);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void ApplyDpi(UINT dpi);
  void FitFolderLabel();

  HWND handle_ = nullptr;
  std::string creationFailure_;  // why WM_CREATE failed, for the constructor
  bool created_ = false;         // WM_CREATE made every control
  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  HFONT font_ = nullptr;            // the window's, at its dpi
  HWND focused_ = nullptr;          // the control that gets the focus back when the window is activated
  bool folderLabelFitted_ = false;  // sized to a chosen path rather than by the table
  std::optional<rescase::win32::LinkLabel> label9Link_;  // Label9 as a web link

  int conversionsRunning_ = 0;
  bool closeRequested_ = false;
};

#pragma once

#include <windows.h>

#include <functional>

#include "ui/link_look.h"

namespace rescase::win32 {

// A static control made to behave as a web link: it reports the mouse
// entering and leaving it and a click on it (a left press and release both
// on it), and shows a look of link_look.h, so that the form's handlers can
// make it a link, as the Qt window's LinkLabel does.
class LinkLabel {
 public:
  struct Handlers {
    std::function<void()> mouseEntered, mouseLeft, clicked;
  };

  // Takes over `label`, a static control created with SS_NOTIFY (without it
  // the control gets no mouse messages), until the control is destroyed.
  LinkLabel(HWND label, Handlers handlers);
  LinkLabel(const LinkLabel&) = delete;
  LinkLabel& operator=(const LinkLabel&) = delete;
  ~LinkLabel();

  void ShowLook(const ui::LinkLook& look);

  // The window's font at its dpi, which the caller keeps alive; the label
  // draws it underlined where its look says so.
  void SetFont(HFONT font);

  // The answer to the parent's WM_CTLCOLORSTATIC for the label: the look's
  // colour on the form's clBtnFace.
  LRESULT PaintColours(HDC dc) const;

 private:
  static LRESULT CALLBACK Proc(HWND label, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void ShowFont();

  HWND label_;  // nullptr once the control is destroyed
  Handlers handlers_;
  HFONT font_ = nullptr;
  HFONT underlinedFont_ = nullptr;  // the label's own: font_ with the underline style
  COLORREF colour_ = 0;
  HCURSOR cursor_ = nullptr;  // nullptr: none of its own, the window's arrow
  bool underlined_ = false;
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace rescase::win32

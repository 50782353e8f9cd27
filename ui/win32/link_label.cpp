/*
 * Turns a static control into a link by subclassing it: Proc receives the control's messages and
 * passes them to HandleMessage, which tracks hover and press state and calls the handlers. A
 * handler can answer with ShowLook, which stores colour, cursor and underline for later painting
 * and cursor messages. The control holds a raw pointer to this object from construction until the
 * destructor or WM_NCDESTROY removes the subclass.
 */
#include "ui/win32/link_label.h"

#include <commctrl.h>
#include <windowsx.h>

namespace rescase::win32 {

LinkLabel::LinkLabel(HWND label, Handlers handlers) : label_(label), handlers_(std::move(handlers)) {
  SetWindowSubclass(label_, &Proc, 0, reinterpret_cast<DWORD_PTR>(this));
}

LinkLabel::~LinkLabel() {
  if (label_ != nullptr) RemoveWindowSubclass(label_, &Proc, 0);
  DeleteObject(underlinedFont_);
}

void LinkLabel::ShowLook(const ui::LinkLook& look) {
  colour_ = RGB(look.red, look.green, look.blue);
  // Only queues a repaint; the new colour reaches the screen when the parent next asks
  // PaintColours for it.
  InvalidateRect(label_, nullptr, TRUE);
  cursor_ = look.cursor == ui::LinkCursor::PointingHand ? LoadCursorW(nullptr, IDC_HAND) : nullptr;
  // WM_SETCURSOR comes with mouse movement, so a pointer already resting on the label gets its new
  // cursor here.
  if (hovered_ && cursor_ != nullptr) SetCursor(cursor_);
  underlined_ = look.underline;
  ShowFont();
}

void LinkLabel::SetFont(HFONT font) {
  HFONT oldUnderlined = underlinedFont_;
  font_ = font;
  LOGFONTW underlined{};
  GetObjectW(font, sizeof underlined, &underlined);
  underlined.lfUnderline = TRUE;
  underlinedFont_ = CreateFontIndirectW(&underlined);
  ShowFont();
  // The old font goes last, after ShowFont has given the control its replacement, because the
  // control may have been drawing with it until then.
  DeleteObject(oldUnderlined);
}

void LinkLabel::ShowFont() {
  if (font_ != nullptr)
    SendMessageW(label_, WM_SETFONT, reinterpret_cast<WPARAM>(underlined_ ? underlinedFont_ : font_), TRUE);
}

LRESULT LinkLabel::PaintColours(HDC dc) const {
  SetTextColor(dc, colour_);
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT CALLBACK LinkLabel::Proc(HWND label, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
  auto* link = reinterpret_cast<LinkLabel*>(self);
  if (message != WM_NCDESTROY) return link->HandleMessage(message, wParam, lParam);
  // WM_NCDESTROY is the control's last message, so the subclass comes off here, and the null
  // label_ tells the destructor not to remove it again.
  RemoveWindowSubclass(label, &Proc, 0);
  link->label_ = nullptr;
  return DefSubclassProc(label, message, wParam, lParam);
}

// Enter, leave and a click, which is a press and a release both on the label.
LRESULT LinkLabel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      // TrackMouseEvent reports a single leave and then stops, so it is armed once per entry;
      // hovered_ keeps further moves from reporting another entry.
      if (!hovered_) {
        hovered_ = true;
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, label_, 0};
        TrackMouseEvent(&track);
        if (handlers_.mouseEntered) handlers_.mouseEntered();
      }
      break;
    case WM_MOUSELEAVE:
      hovered_ = false;
      if (handlers_.mouseLeft) handlers_.mouseLeft();
      break;
    case WM_SETCURSOR:
      if (cursor_ == nullptr) break;
      SetCursor(cursor_);
      return TRUE;
    case WM_LBUTTONDOWN:
      pressed_ = true;
      // Capture brings the release here even when the pointer has left the label by then.
      SetCapture(label_);
      return 0;
    case WM_LBUTTONUP: {
      if (!pressed_) break;
      // Cleared before ReleaseCapture, which itself sends WM_CAPTURECHANGED to this procedure.
      pressed_ = false;
      ReleaseCapture();
      RECT area;
      GetClientRect(label_, &area);
      // Captured coordinates can be negative, hence the signed macros: a release 3 pixels left of
      // the label gives x = -3, outside the area, and is no click.
      if (PtInRect(&area, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) && handlers_.clicked) handlers_.clicked();
      return 0;
    }
    case WM_CAPTURECHANGED:
      pressed_ = false;
      break;
  }
  return DefSubclassProc(label_, message, wParam, lParam);
}

}  // namespace rescase::win32

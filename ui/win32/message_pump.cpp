/*
 * Runs queued messages for the form, either until the queue is empty or until WM_QUIT, with both
 * loops sharing Dispatch.
 */
#include "ui/win32/message_pump.h"

namespace rescase::win32 {

namespace {

void Dispatch(HWND form, MSG& message) {
  // A message handled as dialog navigation must not be dispatched a second time.
  if (IsDialogMessageW(form, &message)) return;  // Tab, arrows, Enter and Space among the controls
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

}  // namespace

MessagePump::~MessagePump() {
  if (quitCode_) PostQuitMessage(*quitCode_);
}

void MessagePump::RunPending() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // PM_REMOVE has taken the quit message off the queue, so its code is kept for the destructor
    // to post again.
    if (message.message == WM_QUIT)
      quitCode_ = static_cast<int>(message.wParam);
    else
      Dispatch(form_, message);
  }
}

int RunMessageLoop(HWND form) {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(form, message);
  return static_cast<int>(message.wParam);
}

}  // namespace rescase::win32

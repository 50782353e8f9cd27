#pragma once

#include <windows.h>

#include <optional>

namespace rescase::win32 {

// The event pump of one conversion: runs every message already queued,
// keyboard navigation of the form included, and returns without waiting.
// A WM_QUIT met here is held back, since the walk must finish first, and
// posted again when the pump goes, so the program still ends after it.
class MessagePump {
 public:
  explicit MessagePump(HWND form) : form_(form) {}
  MessagePump(const MessagePump&) = delete;
  MessagePump& operator=(const MessagePump&) = delete;
  ~MessagePump();

  void RunPending();

 private:
  HWND form_;
  std::optional<int> quitCode_;
};

// The program's event loop: runs until WM_QUIT, whose code it returns.
int RunMessageLoop(HWND form);

}  // namespace rescase::win32

#include "ui/win32/program.h"

#include <windows.h>

#include <exception>
#include <optional>
#include <string>

#include "ui/texts.h"
#include "ui/win32/Unit1.h"
#include "ui/win32/message_pump.h"
#include "ui/win32/shell.h"

namespace rescase::win32 {

namespace {

// One line on standard error: a window program has the handle its starter
// gave it, or none. In English, as every other line on it.
void WriteErrorLine(const std::string& line) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

int RunWindowProgram(int showCommand) {
  std::optional<TForm1> form;
  try {
    form.emplace();
    form->Show(showCommand);
  } catch (const std::exception& error) {
    WriteErrorLine(std::string("rescase: the window cannot be opened: ") + error.what());
    ShowMessageBox(Wide(ui::kWindowFailed), MB_ICONERROR);
    return 1;
  }
  return RunMessageLoop(form->Handle());
}

}  // namespace rescase::win32

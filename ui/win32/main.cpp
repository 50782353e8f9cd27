#include <windows.h>

#include "ui/win32/Unit1.h"
#include "ui/win32/message_pump.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
  TForm1 Form1;
  Form1.Show(showCommand);
  return rescase::win32::RunMessageLoop(Form1.Handle());
}

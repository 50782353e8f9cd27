#include <windows.h>

#include "Unit1.h"
#include "message_pump.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
  TForm1 Form1;
  Form1.Show(showCommand);
  return rescase::win32::RunMessageLoop(Form1.Handle());
}

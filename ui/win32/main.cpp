/*
 * Program entry point: hands the show command to RunWindowProgram and returns its status.
 */
#include <windows.h>

#include "ui/win32/program.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
  return rescase::win32::RunWindowProgram(showCommand);
}

#pragma once
// The convert command of btn_selectFolder, the same in every window: each
// window supplies its platform's chooser, label, box and event pump.

#include "rename/file_system.h"
#include "ui/window_platform.h"

namespace rescase::ui {

// Asks for a folder, shows its path, converts everything below it, and
// reports: "转换完成    ", then in one more box every entry that keeps a name
// the user did not ask for and every name that would still stop an Android
// build. Any fault outside the walk ends the command with "不可识别的图片".
// The root of a case-sensitive system is refused.
void ConvertChosenFolder(WindowPlatform& platform, FileSystem& fileSystem = nativeFileSystem());

}  // namespace rescase::ui

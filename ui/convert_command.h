#pragma once
// The convert command of btn_selectFolder, the same in every window: each
// window supplies its platform's chooser, label, box and event pump.

#include <optional>
#include <string>
#include <string_view>

#include "rename/file_system.h"

namespace rescase::ui {

class WindowPlatform {
 public:
  virtual ~WindowPlatform() = default;

  // The folder chooser: modal, `instruction` above the folder tree, only
  // real file-system folders confirmable, nothing preselected. The confirmed
  // folder's path in UTF-8 with the platform's separators; nullopt when the
  // user cancels.
  virtual std::optional<std::string> ChooseFolder(std::string_view instruction) = 0;

  virtual void SetFolderLabel(std::string_view text) = 0;

  // A modal box centred on the screen, captioned with the program's name,
  // with one "OK" button; returns when the user has closed it.
  virtual void ShowMessageBox(std::string_view text) = 0;

  // Runs every window event already queued and returns without waiting.
  virtual void ProcessPendingEvents() = 0;
};

// Asks for a folder, shows its path, converts everything below it, and
// reports: "转换完成    ", then in one more box every entry that keeps a name
// the user did not ask for and every name that would still stop an Android
// build. Any fault outside the walk ends the command with "不可识别的图片".
// The root of a case-sensitive system is refused.
void ConvertChosenFolder(WindowPlatform& platform, FileSystem& fileSystem = nativeFileSystem());

}  // namespace rescase::ui

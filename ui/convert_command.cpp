#include "ui/convert_command.h"

#include "android/names.h"
#include "ui/texts.h"
#include "ui/window_report.h"

namespace rescase::ui {

void ConvertChosenFolder(WindowPlatform& platform, FileSystem& fileSystem) {
  try {
    const std::optional<std::string> folder = platform.ChooseFolder(kChooseFolderInstruction);
    if (!folder) return;
    if (namesCaseSensitiveSystemRoot(*folder)) {
      platform.ShowMessageBox(kRootRefused, BoxIcon::None);
      return;
    }
    platform.SetFolderLabel(folderLabelFor(*folder));
    WindowReport report(platform);
    LowerCaseFolderTreeCheckingAndroidNames(*folder, report, report, fileSystem);
    platform.ShowMessageBox(kConversionDone, BoxIcon::None);
    // A warning when an entry kept its name; information when every entry
    // has its new one and the report only lists names and folders.
    if (!report.empty())
      platform.ShowMessageBox(report.text(), report.entriesKept() ? BoxIcon::Warning : BoxIcon::Information);
  } catch (...) {
    platform.ShowMessageBox(kCommandFailed, BoxIcon::None);
  }
}

}  // namespace rescase::ui

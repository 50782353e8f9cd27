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
      platform.ShowMessageBox(kRootRefused);
      return;
    }
    platform.SetFolderLabel(folderLabelFor(*folder));
    WindowReport report(platform);
    LowerCaseFolderTreeCheckingAndroidNames(*folder, report, report, fileSystem);
    platform.ShowMessageBox(kConversionDone);
    if (!report.empty()) platform.ShowMessageBox(report.text());
  } catch (...) {
    platform.ShowMessageBox(kCommandFailed);
  }
}

}  // namespace rescase::ui

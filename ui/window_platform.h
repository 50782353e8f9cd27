#pragma once
// What a window supplies to the commands and reports that every window
// shares: its platform's chooser, label, box and event pump.

#include <optional>
#include <string>
#include <string_view>

namespace rescase::ui {

// The icon a box shows: none for the window's short notes, information or a
// warning for a report, as its content is.
enum class BoxIcon { None, Information, Warning };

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
  // with one "OK" button and `icon`; returns when the user has closed it.
  virtual void ShowMessageBox(std::string_view text, BoxIcon icon) = 0;

  // Runs every window event already queued and returns without waiting.
  virtual void ProcessPendingEvents() = 0;
};

}  // namespace rescase::ui

#pragma once

#include <QMessageBox>
#include <QString>

#include "ui/window_platform.h"

class QLabel;
class QWidget;

// A modal box centred on the screen, captioned with the application's name,
// with one "OK" button and `icon`; returns when the user has closed it.
void ShowMessageBox(const QString& text, QMessageBox::Icon icon);

// What the convert command needs of Qt: the chooser owned by the form, the
// form's folder label, the message box, and Qt's event pump, which keeps the
// window alive during a walk and may run a whole second conversion.
class QtPlatform final : public rescase::ui::WindowPlatform {
 public:
  QtPlatform(QWidget& form, QLabel& folderLabel) : form_(form), folderLabel_(folderLabel) {}

  std::optional<std::string> ChooseFolder(std::string_view instruction) override;
  void SetFolderLabel(std::string_view text) override;
  void ShowMessageBox(std::string_view text, rescase::ui::BoxIcon icon) override;
  void ProcessPendingEvents() override;

 private:
  QWidget& form_;
  QLabel& folderLabel_;
};

inline QString fromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

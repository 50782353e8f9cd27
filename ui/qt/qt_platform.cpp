#include "ui/qt/qt_platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>

#include "ui/qt/choose_folder.h"

void ShowMessageBox(const QString& text, QMessageBox::Icon icon) {
  // No parent: Qt centres a box over its parent, and this one belongs in the
  // middle of the screen. Without a parent exec() makes it application modal.
  QMessageBox box(icon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok);
  box.exec();
}

std::optional<std::string> QtPlatform::ChooseFolder(std::string_view instruction) {
  const std::optional<QString> folder = ::ChooseFolder(&form_, fromUtf8(instruction));
  if (!folder) return std::nullopt;
  return QDir::toNativeSeparators(*folder).toStdString();  // the walk takes UTF-8 on every platform
}

void QtPlatform::SetFolderLabel(std::string_view text) {
  folderLabel_.setText(fromUtf8(text));
  folderLabel_.adjustSize();
}

void QtPlatform::ShowMessageBox(std::string_view text, rescase::ui::BoxIcon icon) {
  using rescase::ui::BoxIcon;
  ::ShowMessageBox(fromUtf8(text), icon == BoxIcon::Warning       ? QMessageBox::Warning
                                   : icon == BoxIcon::Information ? QMessageBox::Information
                                                                  : QMessageBox::NoIcon);
}

void QtPlatform::ProcessPendingEvents() { QCoreApplication::processEvents(); }

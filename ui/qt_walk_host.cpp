#include "qt_walk_host.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>

void ShowMessageBox(const QString& text) {
  // No parent: Qt centres a box over its parent, and this one belongs in the
  // middle of the screen. Without a parent exec() makes it application modal.
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok);
  box.exec();
}

void QtWalkHost::ProcessPendingEvents() { QCoreApplication::processEvents(); }

void QtWalkHost::ShowMessageBox(std::string_view text) {
  ::ShowMessageBox(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

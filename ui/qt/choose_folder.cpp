#include "ui/qt/choose_folder.h"

#include <QDir>
#include <QFileDialog>
#include <QUrl>

std::optional<QString> ChooseFolder(QWidget* parent, const QString& instruction) {
  QFileDialog chooser(parent, instruction);
  chooser.setFileMode(QFileDialog::Directory);
  chooser.setOption(QFileDialog::ShowDirsOnly);
  // Native choosers would otherwise offer network places and virtual items.
  chooser.setSupportedSchemes({QStringLiteral("file")});
  // Left empty, the chooser would open on the working folder or on the last
  // choice of any run; every click starts afresh at the top instead.
  chooser.setDirectory(QDir::rootPath());
  if (chooser.exec() != QDialog::Accepted) return std::nullopt;
  const QList<QUrl> chosen = chooser.selectedUrls();
  if (chosen.isEmpty() || !chosen.front().isLocalFile()) return std::nullopt;
  return chosen.front().toLocalFile();
}

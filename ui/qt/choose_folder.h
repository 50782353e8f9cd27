#pragma once

#include <QString>
#include <optional>

class QWidget;

// The folder chooser: modal, with `instruction` as its caption, local
// folders only, opened at the top of the file system with nothing selected.
// The confirmed folder's path, or nothing when the user cancels.
std::optional<QString> ChooseFolder(QWidget* parent, const QString& instruction);

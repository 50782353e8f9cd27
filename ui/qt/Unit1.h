#pragma once

#include <QWidget>
#include <memory>

#include "rename/file_system.h"

namespace Ui {
class TForm1;
}

// The program's one window: two buttons, the folder label and the maker's
// link, laid out by Unit1.ui. It holds no state beyond its controls.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // The convert command works on `fileSystem`; tests pass one of their own.
  explicit TForm1(QWidget* parent = nullptr, rescase::FileSystem& fileSystem = rescase::nativeFileSystem());
  ~TForm1() override;

 public slots:
  // Asks for a folder and converts everything below it to lower-case names.
  // Every control stays enabled meanwhile: a click during the walk runs a
  // whole second conversion inside the first.
  void btn_selectFolderClick();

  void Label9Click();
  void Label9MouseEnter();
  void Label9MouseLeave();

 private:
  std::unique_ptr<Ui::TForm1> ui;
  rescase::FileSystem& fileSystem_;
};

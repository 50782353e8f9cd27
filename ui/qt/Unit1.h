#pragma once

#include <QWidget>
#include <memory>

#include "file_system.h"

namespace Ui {
class TForm1;
}

// The program's one window: two buttons, the folder label and the maker's
// link, laid out by Unit1.ui. It holds no state beyond its controls.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

 public slots:
  // Asks for a folder and converts everything below it to lower-case names.
  // Every control stays enabled meanwhile: a click during the walk runs a
  // whole second conversion inside the first.
  void btn_selectFolderClick();

  // The same command over a given file system; a test passes one of its own.
  void ConvertFolder(rescase::FileSystem& fileSystem);

  void Label9Click();
  void Label9MouseEnter();
  void Label9MouseLeave();

 private:
  std::unique_ptr<Ui::TForm1> ui;
};

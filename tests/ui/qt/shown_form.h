#pragma once

#include <QtTest>
#include <memory>

#include "ui/qt/Unit1.h"

namespace rescase::test {

// The window as the program shows it at start-up; null if it never appears.
inline std::unique_ptr<TForm1> showForm(FileSystem& fileSystem = nativeFileSystem()) {
  auto form = std::make_unique<TForm1>(nullptr, fileSystem);
  form->show();
  if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
  return form;
}

}  // namespace rescase::test

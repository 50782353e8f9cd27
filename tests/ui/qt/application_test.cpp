// The application as the desktop sees it: its desktop entry's name, and
// Qt's own chooser and boxes in the window's language when Qt's Chinese
// translations are installed, in English but working when they are not.
// The real chooser and box, answered by a ModalDriver.

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QtTest>

#include "tests/support/temp_tree.h"
#include "tests/ui/qt/modal_driver.h"
#include "ui/maker.h"
#include "ui/qt/application.h"
#include "ui/qt/choose_folder.h"
#include "ui/qt/qt_platform.h"

namespace {

// The buttons of the chooser that a click opens (cancelled) and of a box.
struct Buttons {
  QStringList chooser, box;
};

Buttons shownButtons() {
  rescase::test::ModalDriver driver;
  driver.choices = {std::nullopt};
  ChooseFolder(nullptr, QStringLiteral("选择路径"));
  ShowMessageBox(QStringLiteral("转换完成"), QMessageBox::NoIcon);
  return {driver.chooserButtons, driver.boxes.empty() ? QStringList() : driver.boxes.front().buttons};
}

}  // namespace

class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  // First, while no translation is installed: a folder without them.
  void runsInEnglishWithoutQtsTranslations() {
    rescase::test::TempFolder empty;
    QVERIFY(!SetUpApplication(*qApp, QString::fromStdString(empty.path().string())));
    QCOMPARE(QGuiApplication::desktopFileName(), QString::fromLatin1(rescase::kAppId));
    const Buttons buttons = shownButtons();
    QCOMPARE(buttons.chooser, (QStringList{"&Choose", "Cancel"}));
    QCOMPARE(buttons.box, QStringList{"OK"});
  }

  void speaksChineseWithQtsTranslations() {
    QVERIFY2(SetUpApplication(*qApp), "Qt's translations are missing: install qt6-translations-l10n");
    const Buttons buttons = shownButtons();
    QCOMPARE(buttons.chooser, (QStringList{"选择(&C)", "取消"}));
    QCOMPARE(buttons.box, QStringList{"确定"});
  }
};

QTEST_MAIN(ApplicationTest)
#include "application_test.moc"

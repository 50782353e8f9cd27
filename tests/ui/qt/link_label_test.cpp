// Label9 as a web link: its look under the mouse and its click.

#include <QDesktopServices>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "tests/support/tree_on_disk.h"
#include "tests/ui/qt/modal_driver.h"
#include "tests/ui/qt/shown_form.h"
#include "ui/maker.h"

namespace {

// Everything that the mouse may change on the label, gathered in one value so that a whole look
// can be compared before and after.
struct Look {
  QColor colour;
  bool underline, bold, italic, strikeOut;
  Qt::CursorShape cursor;
  bool operator==(const Look&) const = default;
};

// WindowText is the palette role in which a QLabel draws its text. The cursor is the effective
// one: a label without a cursor of its own reports its parent's, so the tests check WA_SetCursor
// separately.
Look lookOf(const QLabel& label) {
  const QFont font = label.font();
  return {label.palette().color(QPalette::WindowText), font.underline(), font.bold(), font.italic(),
          font.strikeOut(), label.cursor().shape()};
}

}  // namespace

// Stands in for the browser: QDesktopServices hands it the opened addresses.
class Browser : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public slots:
  // QDesktopServices calls this by the name given to setUrlHandler, so it must stay a slot named
  // "open" that takes one QUrl.
  void open(const QUrl& url) { opened << url; }
};

class LinkLabelTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    form_ = rescase::test::showForm();
    QVERIFY(form_ != nullptr);
    label_ = form_->findChild<QLabel*>("Label9");
    QVERIFY(label_ != nullptr);
    browser_ = std::make_unique<Browser>();
    // From here on every address with the home page's scheme goes to browser_ and no real browser
    // starts. The registration is global to the process, so cleanup has to take it back.
    QDesktopServices::setUrlHandler(scheme(), browser_.get(), "open");
  }
  void cleanup() {
    QDesktopServices::unsetUrlHandler(scheme());
    form_.reset();
  }

  void mouseOverAndAwayRestoresTheLookOfTheLayout() {
    const Look atRest{QColor(0, 0, 255), false, false, false, false, Qt::ArrowCursor};
    QCOMPARE(lookOf(*label_), atRest);
    QVERIFY(!label_->testAttribute(Qt::WA_SetCursor));

    const QPointF inside(5, 5);
    // The event is built by hand and sent straight to the label, which makes the test independent
    // of where the real pointer is. Its three positions are relative to the label, the window and
    // the screen.
    QEnterEvent enter(inside, label_->mapTo(form_.get(), inside), label_->mapToGlobal(inside));
    QCoreApplication::sendEvent(label_, &enter);
    QCOMPARE(lookOf(*label_), (Look{QColor(255, 0, 0), true, false, false, false, Qt::PointingHandCursor}));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(label_, &leave);
    QCOMPARE(lookOf(*label_), atRest);
    QVERIFY(!label_->testAttribute(Qt::WA_SetCursor));
  }

  void clickOpensTheHomePageOnceAndSaysNothing() {
    rescase::test::ModalDriver driver;
    const Look before = lookOf(*label_);

    QTest::mouseClick(label_, Qt::LeftButton);
    // The right button must open nothing; the list below would otherwise hold the address twice.
    QTest::mouseClick(label_, Qt::RightButton);

    QCOMPARE(browser_->opened, QList<QUrl>{QUrl(rescase::kMakerHomePage)});
    QCOMPARE(lookOf(*label_), before);
    QCOMPARE(driver.texts(), QStringList());
  }

  void clickDuringAConversionOpensThePageAtOnce() {
    rescase::test::TempFolder temp;
    for (int i = 0; i < 10; ++i) rescase::test::touch(temp / ("Pic" + std::to_string(i) + ".PNG"), "p");
    rescase::test::ModalDriver driver;
    driver.choices = {QString::fromStdString(temp.path().string())};
    const QString walking = QString::fromStdString(temp.path().string()) + QString(6, ' ');
    int entriesLeft = -1;
    driver.onIdle = [&] {
      // Waits until the label shows that the walk has begun, and does nothing more once a page has
      // been opened.
      if (!browser_->opened.isEmpty() || form_->findChild<QLabel*>("txt_folderPath")->text() != walking) return;
      // Clicking directly from the hook is allowed here because the link opens no modal widget.
      QTest::mouseClick(label_, Qt::LeftButton);
      // Renamed files begin with "p", so a capital "P" marks one still waiting. If the hook never
      // got this far, the count stays at -1 and the check after the walk fails as well.
      entriesLeft = int(std::count_if(std::filesystem::directory_iterator(temp.path()), {},
                                      [](const auto& entry) { return entry.path().filename().string()[0] == 'P'; }));
    };

    QTest::mouseClick(form_->findChild<QPushButton*>("btn_selectFolder"), Qt::LeftButton);

    QCOMPARE(browser_->opened.size(), 1);
    QVERIFY2(entriesLeft > 0, "the page opened only after the walk");
    QVERIFY(std::filesystem::exists(temp / "pic9.png"));
  }

 private:
  static QString scheme() { return QUrl(rescase::kMakerHomePage).scheme(); }

  std::unique_ptr<TForm1> form_;
  // Owned by form_; init looks it up again for each new window.
  QLabel* label_ = nullptr;
  std::unique_ptr<Browser> browser_;
};

QTEST_MAIN(LinkLabelTest)
#include "link_label_test.moc"

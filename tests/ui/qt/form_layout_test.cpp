// The window as the layout gives it: controls, texts, fonts, place and icon.

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QtTest>

#include "tests/ui/qt/modal_driver.h"
#include "tests/ui/qt/shown_form.h"
#include "ui/layout.h"
#include "ui/maker.h"
#include "ui/qt/qt_platform.h"
#include "ui/texts.h"

class FormLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    form_ = rescase::test::showForm();
    QVERIFY(form_ != nullptr);
  }
  void cleanup() { form_.reset(); }

  // Each row describes one control by object name. The label row gives a default QSize, which
  // counts as empty and tells controls() to expect the size hint instead of a fixed size.
  void controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("size");  // empty: sized to its text
    QTest::addColumn<QString>("text");
    using namespace rescase::ui;
    const QSize button(BUTTON_WIDTH, BUTTON_HEIGHT);
    QTest::newRow("btn_selectFolder") << "btn_selectFolder" << "QPushButton"
                                      << QPoint(BTN_SELECTFOLDER_LEFT, BTN_SELECTFOLDER_TOP) << button
                                      << fromUtf8(kSelectFolderButton);
    QTest::newRow("btn_ReName") << "btn_ReName" << "QPushButton" << QPoint(BTN_RENAME_LEFT, BTN_RENAME_TOP)
                                << button << fromUtf8(kRenameButton);
    // The 143 trailing spaces are part of the label's text and also widen it, since the control is
    // sized to its text.
    QTest::newRow("txt_folderPath") << "txt_folderPath" << "QLabel" << QPoint(TXT_FOLDERPATH_LEFT, TXT_FOLDERPATH_TOP)
                                    << QSize() << QStringLiteral("当前选择的文件夹:") + QString(143, ' ');
  }

  void controls() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QPoint, position);
    QFETCH(QSize, size);
    QFETCH(QString, text);
    auto* control = form_->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    // The class is checked by name through the meta-object, so one test body serves both buttons
    // and labels.
    QVERIFY(control->inherits(kind.toLatin1()));
    QCOMPARE(control->pos(), position);
    QCOMPARE(control->size(), size.isEmpty() ? control->sizeHint() : size);
    // QPushButton and QLabel have no common base class with a text() method, but both declare a
    // "text" property, which can be read through QWidget.
    QCOMPARE(control->property("text").toString(), text);
    QVERIFY(control->isEnabled());
  }

  void creditLabelHasTwoLinesJoinedByCrLf() {
    auto* label = form_->findChild<QLabel*>("Label9");
    QVERIFY(label != nullptr);
    QCOMPARE(label->pos(), QPoint(LABEL9_LEFT, LABEL9_TOP));
    // Splitting at the full CR LF pair means that a lone CR or LF would leave one line and fail
    // the count below.
    const QStringList lines = label->text().split("\r\n");
    QCOMPARE(lines.size(), 2);
    const QString host = QUrl(rescase::kMakerHomePage).host();
    QVERIFY2(lines[0].contains(host), qPrintable(lines[0]));
    QVERIFY(lines[0].endsWith(QStringLiteral("制作。选定要转换的资源文件夹。") + QString(9, ' ')));
    QCOMPARE(lines[1], QStringLiteral("点击一下即可批量将文件夹内所有文件小写重命名，方便处理Android资源文件。") +
                           QString(72, ' '));
    // Shown as two lines: a CR that the text layout took for a break of its
    // own would make three.
    const int lineSpacing = label->fontMetrics().lineSpacing();
    QCOMPARE(label->size(), label->sizeHint());
    // With a line spacing of 15 pixels, for example, the label must be at least 30 and less than
    // 45 high: room for two lines, but not for three.
    QVERIFY2(label->height() >= 2 * lineSpacing && label->height() < 3 * lineSpacing,
             qPrintable(QString::number(label->height())));
  }

  void windowPlaceTitleAndFrame() {
    QCOMPARE(form_->objectName(), QStringLiteral("Form1"));
    // In Qt pos() is the corner of the frame, while size() leaves the frame out, which is why the
    // size is compared with the client measurements.
    QCOMPARE(form_->pos(), QPoint(FORM1_LEFT, FORM1_TOP));
    QCOMPARE(form_->size(), QSize(FORM1_CLIENT_WIDTH, FORM1_CLIENT_HEIGHT));
    const QString title = form_->windowTitle();
    QVERIFY2(title.contains(QStringLiteral("Android资源图片批量小写重命名")), qPrintable(title));
    QVERIFY(title.contains(rescase::kMakerHomePage));
    QVERIFY(title.contains(rescase::kMakerContact));
    const Qt::WindowFlags flags = form_->windowFlags();
    for (Qt::WindowType hint : {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
      QVERIFY(flags.testFlag(hint));
    QVERIFY(!flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
    // A widget of fixed size has equal minimum and maximum sizes, so this, with the flag check
    // above, shows that the window can be resized.
    QVERIFY(form_->minimumSize() != form_->maximumSize());
  }

  void fontFallsBackToSimplifiedChinese() {
    const QFont font = form_->font();
    // pixelSize() is -1 for a font set in points, so this also checks that the size was given in
    // pixels.
    QCOMPARE(font.pixelSize(), FORM1_FONT_PIXELS);
    QCOMPARE(font.families().front(), QStringLiteral("MS Sans Serif"));
    // The family Qt really uses must be one of ours and hold the glyphs,
    // not whatever the font matcher substitutes.
    const QString used = QFontInfo(font).family();
    // QFontInfo describes the font that was matched, whereas QFont only repeats what was asked
    // for. The test therefore depends on one of the listed families being installed.
    QVERIFY2(font.families().contains(used), qPrintable(used));
    for (QChar c : QStringLiteral("选择指定文件夹批量小写重命名"))
      QVERIFY2(QFontMetrics(font).inFont(c), qPrintable(QString(c)));
  }

  void focusStartsOnTheConvertButtonThenTabs() {
    form_->activateWindow();
    // QApplication::focusWidget() is null until a window of the application is active, so the
    // focus can be examined only after this wait.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    auto* first = form_->findChild<QPushButton*>("btn_selectFolder");
    auto* second = form_->findChild<QPushButton*>("btn_ReName");
    QCOMPARE(QApplication::focusWidget(), first);
    QTest::keyClick(first, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), second);
  }

  void renameButtonDoesNothing() {
    auto* label = form_->findChild<QLabel*>("txt_folderPath");
    const QString before = label->text();
    rescase::test::ModalDriver driver;  // closes a chooser or box that should not be there
    QTest::mouseClick(form_->findChild<QPushButton*>("btn_ReName"), Qt::LeftButton);
    // The driver has no choices prepared, so a chooser would be recorded as unexpected, while a
    // message box would show up in texts().
    QCOMPARE(driver.unexpected, QStringList());
    QCOMPARE(driver.texts(), QStringList());
    QCOMPARE(label->text(), before);
  }

  void iconHasEverySizeIn32BitColour() {
    const QIcon icon = form_->windowIcon();
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));
    for (const QSize& size : icon.availableSizes()) {
      const QImage image = icon.pixmap(size).toImage();
      // QIcon::pixmap may return a smaller image than requested but does not enlarge one, so an
      // equal size shows that the icon really holds an image that large.
      QCOMPARE(image.size(), size);
      QVERIFY(image.hasAlphaChannel());
      QCOMPARE(image.depth(), 32);
    }
  }

 private:
  std::unique_ptr<TForm1> form_;
};

QTEST_MAIN(FormLayoutTest)
#include "form_layout_test.moc"

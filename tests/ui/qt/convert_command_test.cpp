// The convert command end to end: the real chooser and message boxes,
// answered by a ModalDriver, over real folders on disk.

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include "tests/support/tree_on_disk.h"
#include "tests/support/tripwire_file_system.h"
#include "tests/ui/qt/modal_driver.h"
#include "tests/ui/qt/shown_form.h"
#include "ui/qt/qt_platform.h"
#include "ui/texts.h"
#include "ui/window_report.h"

namespace {

using rescase::test::ModalDriver;
using rescase::test::TempFolder;
using rescase::test::touch;
using rescase::test::treeListing;
namespace fs = std::filesystem;

const QString kDone = fromUtf8(rescase::ui::kConversionDone);
// The report's limit is narrowed to int so that std::min can take it together with the int
// collision count, as both arguments must have one type.
constexpr int kEntriesListed = int(rescase::ui::kEntriesListed);

QString qPath(const fs::path& path) { return QString::fromStdString(path.string()); }

// The command writes the chosen path followed by six spaces into the folder label. Several tests
// also compare with this text to tell that a particular walk has begun, so the padding must match
// exactly.
QString labelFor(const fs::path& folder) { return QDir::toNativeSeparators(qPath(folder)) + QString(6, ' '); }

// Looks at the names of the entries below root, at every depth, and not at root's own name: a
// chosen "Outer" that keeps its capital still counts as finished once its contents are in lower
// case. Only ASCII capitals count.
bool holdsCapitals(const fs::path& root) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
    for (char c : entry.path().filename().string())
      if (c >= 'A' && c <= 'Z') return true;
  return false;
}

// Tree listings of QtTest's choosing: QCOMPARE prints a QStringList.
QStringList listing(const fs::path& root) {
  QStringList lines;
  for (const std::string& line : treeListing(root)) lines << QString::fromStdString(line);
  return lines;
}

}  // namespace

// QtTest calls init and cleanup around each test function, and around each row of a function that
// has a _data partner, so every row starts with a new window and a new driver.
class ConvertCommandTest : public QObject {
  Q_OBJECT

 private slots:
  // A failed check here makes QtTest skip the test body, so the tests can use form_ without
  // testing it for null.
  void init() {
    form_ = rescase::test::showForm();
    QVERIFY(form_ != nullptr);
  }
  // The unexpected list is checked here once for all tests. The driver is then replaced as a
  // whole, which drops its recorded boxes, leftover choices and hooks; the hooks hold references
  // to locals of the test that has just returned.
  void cleanup() {
    form_.reset();
    QCOMPARE(driver_->unexpected, QStringList());
    driver_.emplace();
  }

  void convertsTheChosenTreeAndReports() {
    TempFolder temp;
    const fs::path res = temp / "Res";
    touch(res / "Drawable-HDPI" / "Icon_Big.PNG", "icon");
    touch(res / "Values" / "Strings.XML", "strings");
    driver_->choices = {qPath(res)};

    // By the time this returns the whole command has run: the slot is called synchronously, and
    // the chooser, the walk's pump and the boxes all run inside it.
    click();

    QCOMPARE(label(), labelFor(res));
    // Folders are listed with a trailing slash and files as name=content, so the comparison also
    // proves that each file's content moved along with its new name.
    QCOMPARE(listing(res), (QStringList{"drawable-hdpi/", "drawable-hdpi/icon_big.png=icon", "values/",
                                        "values/strings.xml=strings"}));
    QVERIFY(fs::is_directory(res));  // the chosen folder keeps its name
    QCOMPARE(driver_->texts(), QStringList{kDone});
    const rescase::test::ShownBox& box = driver_->boxes.front();
    QCOMPARE(box.caption, QGuiApplication::applicationDisplayName());
    QCOMPARE(box.buttons, QStringList{"OK"});
    QVERIFY(box.centredOnScreen);
  }

  void leavesTheTreeAsItWas_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("capitals");
    // The cancelled row has capitals on purpose: had a walk run in spite of the cancel, the
    // listing would change. The other row does walk, but finds nothing to rename and still reports
    // completion.
    QTest::newRow("cancelled chooser") << true << true;
    QTest::newRow("folder without capitals") << false << false;
  }

  void leavesTheTreeAsItWas() {
    QFETCH(bool, cancel);
    QFETCH(bool, capitals);
    TempFolder temp;
    touch(temp / (capitals ? "Sub" : "sub") / (capitals ? "A.PNG" : "a.png"), "a");
    const QStringList before = listing(temp.path());
    const QString firstLabel = label();
    driver_->choices = {cancel ? std::nullopt : std::optional(qPath(temp.path()))};

    click();

    QCOMPARE(listing(temp.path()), before);
    QCOMPARE(label(), cancel ? firstLabel : labelFor(temp.path()));
    QCOMPARE(driver_->texts(), cancel ? QStringList() : QStringList{kDone});
  }

  void everyChooserStartsAtTheTop() {
    TempFolder temp;
    const QString workingFolder = QDir::currentPath();
    // With the working folder moved away from the root, a chooser that opened at the current
    // folder would show a different path. The second click checks that the folder chosen by the
    // first is not remembered either.
    QDir::setCurrent(qPath(temp.path()));
    driver_->choices = {qPath(temp.path()), std::nullopt};

    click();
    click();

    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // the later tests in a temporary folder that is already gone.
    QDir::setCurrent(workingFolder);
    QCOMPARE(driver_->chooserFolders, (QStringList{QDir::rootPath(), QDir::rootPath()}));
  }

  void refusedEntriesGetABoxOfTheirOwn_data() {
    QTest::addColumn<int>("collisions");
    QTest::newRow("one") << 1;
    // Two above the limit, so the box lists as many entries as it may and its last line has to
    // account for exactly two more.
    QTest::newRow("more than are listed") << kEntriesListed + 2;
  }

  void refusedEntriesGetABoxOfTheirOwn() {
    QFETCH(int, collisions);
    // On a case-sensitive volume "A0.PNG" cannot become "a0.png" while a
    // different file holds that name.
    TempFolder temp;
    for (int i = 0; i < collisions; ++i) {
      touch(temp / ("A" + std::to_string(i) + ".PNG"), "capital");
      touch(temp / ("a" + std::to_string(i) + ".png"), "lower");
    }
    // An entry with no rival, which shows that refusals do not keep the walk from renaming the
    // rest.
    touch(temp / "Free.PNG", "free");
    driver_->choices = {qPath(temp.path())};

    click();

    QVERIFY(fs::exists(temp / "free.png"));
    QCOMPARE(driver_->texts().size(), 2);
    QCOMPARE(driver_->texts().front(), kDone);
    QCOMPARE(driver_->boxes.front().icon, QMessageBox::NoIcon);
    QCOMPARE(driver_->boxes.back().icon, QMessageBox::Warning);
    // A count, then each listed entry's path with its reason below it.
    const QStringList lines = driver_->texts().back().split('\n');
    QCOMPARE(lines.front(), QStringLiteral("%1 个条目保留了原来的名称：").arg(collisions));
    const int listed = std::min(collisions, kEntriesListed);
    // One collision gives 1 + 2 + 0 = 3 lines. With a limit of 5, seven collisions give 1 + 10 + 1
    // = 12, the last being the line for the two left out.
    QCOMPARE(lines.size(), 1 + 2 * listed + (collisions > listed ? 1 : 0));
    const QString folder = QDir::toNativeSeparators(qPath(temp.path())) + QDir::separator();
    for (int i = 0; i < listed; ++i) {
      const QString path = lines[1 + 2 * i], reason = lines[2 + 2 * i];
      // The order of the listed entries is left open: a path need only fit the pattern, and its
      // reason is then worked out from that same path, for example "A3.PNG" with "a3.png".
      QVERIFY2(path.startsWith(folder + "A") && path.endsWith(".PNG"), qPrintable(path));
      const QString lowered = path.mid(folder.size()).toLower();
      QCOMPARE(reason, QStringLiteral("    已有另一个条目名为“%1”").arg(lowered));
    }
    if (collisions > listed) QCOMPARE(lines.back(), QStringLiteral("……其余 %1 个未列出。").arg(collisions - listed));
  }

  void namesTheAndroidBuildRejectsGetTheReportBox() {
    TempFolder temp;
    const fs::path res = temp / "res";
    // Lower case cures the capitals but not the hyphen, so the entry is renamed and still
    // reported. The expected path below therefore uses the new names of both the folder and the
    // file.
    touch(res / "Drawable" / "Bad-Name.PNG", "bad");
    driver_->choices = {qPath(res)};

    click();

    const QString path = QDir::toNativeSeparators(qPath(res / "drawable" / "bad-name.png"));
    QCOMPARE(driver_->texts(), (QStringList{kDone, QStringLiteral("1 个名称仍会使 Android 构建失败：\n%1\n"
                                                                  "    含有不允许的字符“-”（只能用 a-z、0-9 和 _）")
                                                       .arg(path)}));
    QCOMPARE(driver_->boxes.back().icon, QMessageBox::Information);  // every entry has its new name
  }

  void refusesTheRootOfTheSystem_data() {
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("/") << false;
    QTest::newRow("a link to /") << true;
  }

  void refusesTheRootOfTheSystem() {
    QFETCH(bool, throughLink);
    // Were the guard ever broken, the walk would meet a file system that
    // opens nothing, not the machine's own.
    rescase::test::TripwireFileSystem tripwire;
    // Replaces the window that init made over the native file system. The new one keeps using the
    // tripwire, which is a local of this test.
    form_ = rescase::test::showForm(tripwire);
    QVERIFY(form_ != nullptr);
    TempFolder temp;
    // The link's own path is not "/", so a guard that merely compared the chosen text with the
    // root would let this row through.
    fs::create_directory_symlink("/", temp / "Root");
    const QString firstLabel = label();
    driver_->choices = {throughLink ? qPath(temp / "Root") : QStringLiteral("/")};

    click();

    QCOMPARE(driver_->texts(), QStringList{fromUtf8(rescase::ui::kRootRefused)});
    QCOMPARE(label(), firstLabel);
    QCOMPARE(tripwire.opened, 0);
    form_.reset();  // before the tripwire goes
  }

  void secondConversionRunsInsideTheFirst() {
    TempFolder temp;
    const fs::path outer = temp / "Outer", inner = temp / "Inner";
    touch(outer / "Sub" / "B.PNG", "b");
    touch(outer / "A.PNG", "a");
    touch(inner / "C.PNG", "c");
    driver_->choices = {qPath(outer), qPath(inner)};
    bool clicked = false;
    // This hook runs on passes of the event loop with no modal widget open. The label shows the
    // outer path only once the first chooser has been answered, and the flag limits the hook to
    // one extra click.
    driver_->onIdle = [&] {
      // The outer walk's pump: its label is up and no modal widget is open.
      if (clicked || label() != labelFor(outer)) return;
      clicked = true;
      // Posted rather than clicked directly: the second command opens a chooser, which the driver
      // can answer only after this timer handler has returned.
      QTimer::singleShot(0, button(), &QPushButton::click);
    };
    QList<bool> outerUnfinished;
    driver_->onBox = [&](const QString&) { outerUnfinished << holdsCapitals(outer); };

    click();

    QCOMPARE(driver_->texts(), (QStringList{kDone, kDone}));
    // The inner command runs on top of the outer one's stack, so its completion box comes first,
    // while outer still holds capitals (true). The outer box follows when nothing is left to
    // rename (false).
    QCOMPARE(outerUnfinished, (QList<bool>{true, false}));
    QCOMPARE(listing(inner), QStringList{"c.png=c"});
    QCOMPARE(listing(outer), (QStringList{"a.png=a", "sub/", "sub/b.png=b"}));
    // Each command sets the label when its walk starts, so the later start wins although the outer
    // walk ends last.
    QCOMPARE(label(), labelFor(inner));
  }

  void closingTheWindowDuringAWalkLosesNothing() {
    // The program's own event loop, which ends when the window closes.
    TempFolder temp;
    for (int i = 0; i < 50; ++i) touch(temp / ("Dir" + std::to_string(i)) / "File.PNG", "f");
    driver_->choices = {qPath(temp.path())};
    bool closedMidWalk = false;
    driver_->onIdle = [&] {
      // Once the window is closed it is no longer visible, so later passes leave closedMidWalk as
      // it was at the moment of closing.
      if (!form_->isVisible() || label() != labelFor(temp.path())) return;
      closedMidWalk = holdsCapitals(temp.path());
      form_->close();
    };
    // Posted so that the click happens inside exec below, as it would in the program; the walk's
    // pump is then nested in that loop.
    QTimer::singleShot(0, button(), &QPushButton::click);
    bool gaveUp = false;
    QTimer::singleShot(60'000, [&] {
      gaveUp = true;
      QApplication::quit();
    });

    // Closing the last window asks this loop to end, but exec cannot return before the click
    // handler running inside it does. The checks below thus see the tree as the command left it.
    QApplication::exec();

    QVERIFY(!gaveUp);
    QVERIFY(closedMidWalk);
    QVERIFY(!holdsCapitals(temp.path()));
    // Fifty folders with one file each: no entry was lost or doubled.
    QCOMPARE(treeListing(temp.path()).size(), 100u);
  }

 private:
  QPushButton* button() const { return form_->findChild<QPushButton*>("btn_selectFolder"); }
  QString label() const { return form_->findChild<QLabel*>("txt_folderPath")->text(); }
  void click() { QTest::mouseClick(button(), Qt::LeftButton); }

  std::unique_ptr<TForm1> form_;
  // Held in an optional because the driver owns a QTimer and cannot be assigned; cleanup renews it
  // in place.
  std::optional<ModalDriver> driver_{std::in_place};
};

// The macro creates the application before the test object, which driver_ depends on: its timer
// starts as soon as the object is built.
QTEST_MAIN(ConvertCommandTest)
#include "convert_command_test.moc"

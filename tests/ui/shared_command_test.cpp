// The convert command that both windows run, over a platform that records
// what a window would show, and over real folders on disk.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "rename/walk.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_tree.h"
#include "tests/support/tripwire_file_system.h"
#include "ui/convert_command.h"
#include "ui/window_platform.h"
#include "ui/texts.h"
#include "ui/window_report.h"

namespace rescase::ui {
namespace {

using test::FaultyFileSystem;
using test::TempFolder;
using test::touch;
using test::treeListing;
using testing::ElementsAre;
using testing::IsEmpty;
namespace fs = std::filesystem;

// Takes the place of a window: the command's calls are answered from choices or written down in
// order, so a test can compare everything the user would have seen without any toolkit or event
// loop.
struct RecordingPlatform final : WindowPlatform {
  std::deque<std::optional<std::string>> choices;  // what the user picks, in turn; nullopt cancels
  std::vector<std::string> instructions, labels, boxes;
  std::vector<BoxIcon> icons;  // one per box
  int pumpCalls = 0;
  std::function<void()> onPump;

  std::optional<std::string> ChooseFolder(std::string_view instruction) override {
    instructions.emplace_back(instruction);
    // An unprepared chooser does not crash the test. The command turns the exception into its
    // failure box, which then disagrees with the boxes a test expects; one test below provokes
    // this on purpose.
    if (choices.empty()) throw std::runtime_error("an unexpected chooser");
    // Copied out before pop_front destroys the element.
    std::optional<std::string> choice = choices.front();
    choices.pop_front();
    return choice;
  }
  void SetFolderLabel(std::string_view text) override { labels.emplace_back(text); }
  // Text and icon go into separate lists that grow together, so the same index in both refers to
  // the same box.
  void ShowMessageBox(std::string_view text, BoxIcon icon) override {
    boxes.emplace_back(text);
    icons.push_back(icon);
  }
  void ProcessPendingEvents() override {
    ++pumpCalls;
    if (onPump) onPump();
  }
};

std::string text(const fs::path& path) { return path.string(); }

TEST(ConvertChosenFolder, ConvertsTheChosenFolderAndSaysSo) {
  TempFolder temp;
  const fs::path res = temp / "Res";
  touch(res / "Drawable-HDPI" / "Icon_Big.PNG", "icon");
  touch(res / "Values" / "Strings.XML", "strings");
  RecordingPlatform platform;
  platform.choices = {text(res)};

  ConvertChosenFolder(platform);

  EXPECT_THAT(platform.instructions, ElementsAre(kChooseFolderInstruction));
  EXPECT_THAT(platform.labels, ElementsAre(text(res) + "      "));
  EXPECT_THAT(treeListing(res), ElementsAre("drawable-hdpi/", "drawable-hdpi/icon_big.png=icon", "values/",
                                            "values/strings.xml=strings"));
  EXPECT_THAT(platform.boxes, ElementsAre(kConversionDone));
  // Res lists ., .. and its two folders; each of them ., .. and one file.
  EXPECT_EQ(platform.pumpCalls, 4 + 3 + 3);
}

TEST(ConvertChosenFolder, DoesNothingWhenTheUserCancels) {
  RecordingPlatform platform;
  platform.choices = {std::nullopt};
  // The tripwire counts what is opened, so zero at the end proves that a cancelled command does
  // not even look at the disk.
  test::TripwireFileSystem tripwire;

  ConvertChosenFolder(platform, tripwire);

  EXPECT_THAT(platform.labels, IsEmpty());
  EXPECT_THAT(platform.boxes, IsEmpty());
  EXPECT_EQ(tripwire.opened, 0);
}

TEST(ConvertChosenFolder, ReportsEveryEntryThatKeepsItsNameAfterTheCompletionBox) {
  TempFolder temp;
  touch(temp / "A.PNG", "capital");
  touch(temp / "a.png", "lower");
  touch(temp / "Unread" / "X.PNG", "x");
  FaultyFileSystem fileSystem;
  // The fault is tied to the folder's name before the run, in the form workingFolderText gives it,
  // although the report is expected to show the new name.
  fileSystem.unlisted = {workingFolderText(text(temp / "Unread"))};
  RecordingPlatform platform;
  platform.choices = {text(temp.path())};

  ConvertChosenFolder(platform, fileSystem);

  ASSERT_EQ(platform.boxes.size(), 2u);
  EXPECT_EQ(platform.boxes[0], kConversionDone);
  const std::string& report = platform.boxes[1];
  EXPECT_THAT(report, testing::StartsWith("2 个条目保留了原来的名称：\n"));
  // The listing decides which of the two entries comes first, so each is searched for by itself,
  // together with the reason on the line below it.
  EXPECT_THAT(report, testing::HasSubstr("\n" + text(temp / "A.PNG") + "\n    已有另一个条目名为“a.png”"));
  // The folder that could not be listed is named where it is now, after
  // its own rename, with the system's words.
  EXPECT_THAT(report, testing::HasSubstr("\n" + text(temp / "unread") + "\n    无法列出其中的条目（Input/output error）"));
  // Five lines: the count, then a path and a reason for each of the two entries. They are joined
  // by four line breaks, with none at the end.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 4);
}

TEST(ConvertChosenFolder, ReportsEachRepositoryFolderAndBuildFileItLeftAloneAfterTheCompletionBox) {
  // The skipped entry is reported once by itself and once along with a refusal, to show that both
  // kinds share a single box and how the refusal changes the icon.
  for (const bool collision : {false, true}) {
    SCOPED_TRACE(collision ? "with a refusal" : "alone");
    TempFolder temp;
    touch(temp / "Lib" / ".git" / "HEAD", "ref: refs/heads/Main\n");
    touch(temp / "Lib" / "Icon.PNG", "icon");
    if (collision) {
      touch(temp / "A.PNG", "capital");
      touch(temp / "a.png", "lower");
    }
    RecordingPlatform platform;
    platform.choices = {text(temp.path())};

    ConvertChosenFolder(platform);

    // When there are refusals their section comes first, and an empty line separates it from the
    // next. Without them nothing precedes the skips, not even that empty line.
    const std::string refusals =
        collision ? "1 个条目保留了原来的名称：\n" + text(temp / "A.PNG") + "\n    已有另一个条目名为“a.png”\n\n" : "";
    // The path still says "Lib" although the folder ends up as "lib": the skipped entry is named
    // by the path it had when the walk met it.
    const std::string skips = "1 个条目未作改动：\n" + text(temp / "Lib" / ".git") + "\n    版本库自身的文件不会被重命名";
    EXPECT_THAT(platform.boxes, ElementsAre(kConversionDone, refusals + skips));
    // A warning only where an entry kept its name.
    EXPECT_THAT(platform.icons,
                ElementsAre(BoxIcon::None, collision ? BoxIcon::Warning : BoxIcon::Information));
    EXPECT_TRUE(fs::exists(temp / "lib" / ".git" / "HEAD"));
  }
  // A project's build file, outside its resource folders, beside the repository.
  TempFolder temp;
  // The manifest and the repository are both left alone, but the res folder beside them is
  // converted as usual, and so is Lib itself.
  touch(temp / "Lib" / ".git" / "HEAD", "ref: refs/heads/Main\n");
  touch(temp / "Lib" / "AndroidManifest.xml", "manifest");
  touch(temp / "Lib" / "res" / "Values" / "Strings.XML", "strings");
  RecordingPlatform platform;
  platform.choices = {text(temp.path())};

  ConvertChosenFolder(platform);

  ASSERT_THAT(platform.boxes, testing::SizeIs(2));
  EXPECT_THAT(platform.boxes[1], testing::StartsWith("2 个条目未作改动：\n"));
  // The order of the two skipped entries depends on the listing, so only the manifest's own pair
  // of lines is looked for.
  EXPECT_THAT(platform.boxes[1], testing::HasSubstr("\n" + text(temp / "Lib" / "AndroidManifest.xml") +
                                                    "\n    构建按原样的名称查找此文件，名称保持不变"));
  EXPECT_TRUE(fs::exists(temp / "lib" / "res" / "values" / "strings.xml"));
}

TEST(ConvertChosenFolder, ReportsNamesThatWouldStillStopAnAndroidBuildInTheSameBox) {
  TempFolder temp;
  const fs::path res = temp / "res";
  // Each becomes "icon-1.png" and so on. The hyphen survives the change to lower case, so all six
  // names remain unusable for the build.
  for (int i = 1; i <= 6; ++i) touch(res / "Drawable" / ("Icon-" + std::to_string(i) + ".PNG"), "");
  // The folder counts as one name, "images-hdpi", and the file in it is not counted again. With
  // the six icons that makes the seven in the heading.
  touch(res / "Images-HDPI" / "Logo.png", "");
  // This pair adds a refusal, so the box must hold two sections, and the limit on listed entries
  // is checked on the second one.
  touch(res / "A.PNG", "capital");
  touch(res / "a.png", "lower");
  RecordingPlatform platform;
  platform.choices = {text(res)};

  ConvertChosenFolder(platform);

  ASSERT_EQ(platform.boxes.size(), 2u);
  EXPECT_EQ(platform.boxes[0], kConversionDone);
  const std::string refusals =
      "1 个条目保留了原来的名称：\n" + text(res / "A.PNG") + "\n    已有另一个条目名为“a.png”\n\n";
  const std::string& report = platform.boxes[1];
  ASSERT_THAT(report, testing::StartsWith(refusals + "7 个名称仍会使 Android 构建失败：\n"));
  // The listing order decides which five come first, and where the folder
  // inside res comes among them.
  std::istringstream section(report.substr(refusals.size()));
  std::vector<std::string> lines;
  for (std::string line; std::getline(section, line);) lines.push_back(line);
  // With five entries listed this is 1 + 10 + 1 = 12 lines; the last accounts for the remaining 7
  // - 5 = 2.
  ASSERT_EQ(lines.size(), 1 + 2 * kEntriesListed + 1);
  EXPECT_EQ(lines.back(), "……其余 2 个未列出。");
  for (std::size_t i = 0; i < kEntriesListed; ++i) {
    const std::string &path = lines[1 + 2 * i], &reason = lines[2 + 2 * i];
    SCOPED_TRACE(path);
    // The folder may or may not be among the five listed, so the expected reason is picked by the
    // path found on each line.
    if (path == text(res / "images-hdpi"))
      EXPECT_EQ(reason, "    “images”不是资源类型：构建会默默跳过这个文件夹及其中的一切，这些资源不会进入应用");
    else
      EXPECT_EQ(reason, "    含有不允许的字符“-”（只能用 a-z、0-9 和 _）");
    EXPECT_THAT(path,
                testing::AnyOf(testing::StartsWith(text(res / "drawable" / "icon-")), text(res / "images-hdpi")));
  }
}

TEST(ConvertChosenFolder, NamesBothFilesOfADuplicateResourceThatTheRunMade) {
  TempFolder temp;
  const fs::path drawable = temp / "res" / "drawable";
  // Only this file needs a new name. Before the run the two names differ in case as well as in
  // extension; afterwards both files stand for the resource drawable/icon.
  touch(drawable / "Icon.PNG", "");
  touch(drawable / "icon.jpg", "");
  RecordingPlatform platform;
  platform.choices = {text(temp / "res")};

  ConvertChosenFolder(platform);

  ASSERT_EQ(platform.boxes.size(), 2u);
  // The build stops on the one it reads second, as the listing has them.
  const std::string png = text(drawable / "icon.png"), jpg = text(drawable / "icon.jpg");
  // Builds the expected box for one reading order. The file read second is the one reported and
  // the first appears in its reason, so two files give a count of one.
  const auto section = [](const std::string& second, const std::string& first) {
    return "1 个名称仍会使 Android 构建失败：\n" + second + "\n    小写化之后，它与“" + first +
           "”是同一个资源“drawable/icon”：构建会在这个文件上因“Duplicate resources”而停止";
  };
  EXPECT_THAT(platform.boxes[1], testing::AnyOf(section(png, jpg), section(jpg, png)));
}

TEST(ConvertChosenFolder, ReportsTheEntriesBackFromAnInterruptedRenameInASectionOfTheirOwn) {
  // The window's listener as the walk calls it on an entry that an earlier,
  // interrupted run left under its temporary name.
  RecordingPlatform platform;
  // The report is driven directly, without a walk or a tree on disk; the platform is there because
  // the constructor asks for one.
  WindowReport report(platform);
  const std::string folder = std::string("Res") + kSeparator + "Drawable" + kSeparator;

  // The folder is passed with its trailing separator, so the expected path below is simply the
  // folder followed by the recovered name. The temporary name appears only in the reason.
  report.EntryRecovered(folder, ".rescase-0123456789abcdef-Icon.PNG", "icon.png");

  EXPECT_FALSE(report.empty());
  EXPECT_EQ(report.text(), "1 个条目从中断的改名中恢复：\n" + folder + "icon.png\n    曾留在临时名称“.rescase-0123456789abcdef-Icon.PNG”下");
}

TEST(ConvertChosenFolder, ReportsAChosenFolderThatCannotBeListed) {
  TempFolder temp;
  touch(temp / "A.PNG", "a");
  FaultyFileSystem fileSystem;
  // Here the fault hits the chosen folder itself, so the walk has no entries at all. The
  // completion box still comes first, and the folder is reported like any other entry that could
  // not be handled.
  fileSystem.unlisted = {workingFolderText(text(temp.path()))};
  RecordingPlatform platform;
  platform.choices = {text(temp.path())};

  ConvertChosenFolder(platform, fileSystem);

  EXPECT_THAT(platform.boxes, ElementsAre(kConversionDone, "1 个条目保留了原来的名称：\n" + text(temp.path()) +
                                                               "\n    无法列出其中的条目（Input/output error）"));
  // The file keeps its capitals, as it was never reached.
  EXPECT_THAT(treeListing(temp.path()), ElementsAre("A.PNG=a"));
}

TEST(ConvertChosenFolder, ShowsThePartialFailureOncePerFailedLevelAndStillCompletes) {
  TempFolder temp;
  touch(temp / "A" / "X.PNG", "ax");
  touch(temp / "B" / "Y.PNG", "by");
  touch(temp / "Top.PNG", "top");
  FaultyFileSystem fileSystem;
  // Unlike an unlisted folder, which ends up in the report, a failing one brings up a box of its
  // own during the walk. That is why both partial failures precede the completion box and no
  // report follows.
  fileSystem.failing = {workingFolderText(text(temp / "A")), workingFolderText(text(temp / "B"))};
  RecordingPlatform platform;
  platform.choices = {text(temp.path())};

  ConvertChosenFolder(platform, fileSystem);

  EXPECT_THAT(platform.boxes, ElementsAre(kPartialFailure, kPartialFailure, kConversionDone));
  // Only the contents of the failed folders stay as they were. Both folders still get their new
  // names, and so does the file beside them.
  EXPECT_THAT(treeListing(temp.path()), ElementsAre("a/", "a/X.PNG=ax", "b/", "b/Y.PNG=by", "top.png=top"));
}

TEST(ConvertChosenFolder, ShowsTheCommandFailureForAFaultOutsideTheWalk) {
  RecordingPlatform platform;  // no choice prepared: the chooser throws

  // The chooser throws before a label is set or a walk begins. The command catches this itself, so
  // the call returns normally and the failure box replaces the completion box.
  ConvertChosenFolder(platform);

  EXPECT_THAT(platform.boxes, ElementsAre(kCommandFailed));
}

}  // namespace
}  // namespace rescase::ui

// rescase-cli --undo over the journal of a real run, on the disk, on tmpfs
// and on a real exFAT volume: every old name and content back, also after a
// run that was killed, and refusals where the tree changed since.

#include <signal.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rename/temporary_name.h"
#include "tests/cli/large_tree.h"
#include "tests/cli/run_cli.h"
#include "tests/cli/under_strace.h"
#include "tests/support/temp_tree.h"
#include "tests/support/volumes.h"

namespace rescase::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
namespace fs = std::filesystem;

class Undo : public OnEachVolume {
 protected:
  // The journal lies outside the converted tree, on the disk.
  std::string journal() const { return (scratch_ / "run.journal").string(); }

  TempFolder scratch_;
};

TEST_P(Undo, GivesBackEveryOldNameAndContentAndChangesNothingElse) {
  const fs::path res = root() / "Res", beside = root() / "Beside";
  touch(res / "Drawable-HDPI" / "Icon_Big.PNG", "icon");
  touch(res / "Drawable-HDPI" / "plain.png", "plain");
  touch(res / "Values" / "Strings.XML", "strings");
  if (!ignoresCase()) {
    touch(res / "Tab\tAnd\\Slash.PNG", "a name that exFAT cannot hold, with the journal's separators");
    touch(res / "A.png", "capital");  // refused: a.png holds the name
    touch(res / "a.png", "lower");
  }
  touch(beside / "Other.PNG", "not chosen");
  const std::vector<std::string> before = listingFromMedium();

  const CliRun run = runCli({"--journal", journal(), res.string()});
  ASSERT_EQ(run.status, ignoresCase() ? 0 : 1) << run.err;
  ASSERT_NE(listingFromMedium(), before);

  const CliRun undo = runCli({"--undo", "--no-journal", journal()});

  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_THAT(undo.err, IsEmpty());
  EXPECT_EQ(withoutTime(undo.out), journal() + ": renamed " + (ignoresCase() ? "4" : "5") + ", refused 0, T s\n");
  EXPECT_EQ(listingFromMedium(), before);
}

// A run killed between the two steps of its last rename leaves that entry
// under a temporary name that holds its old one: the undo takes it back
// from there, as it does every other rename.
TEST_P(Undo, TakesBackAnEntryThatAKilledRunLeftBetweenTheTwoSteps) {
  const fs::path res = root() / "Res";
  touch(res / "Drawable" / "Icon.PNG", "icon");
  touch(res / "Drawable" / "Logo.PNG", "logo");
  const std::vector<std::string> before = listingFromMedium();
  ASSERT_EQ(runCli({"--journal", journal(), res.string()}).status, 0);
  // The state of a run killed after the first step of Logo.PNG's rename.
  const fs::path drawable = res / "drawable";
  fs::rename(drawable / "logo.png", drawable / parkingFor("Logo.PNG", 0x5eed).path());

  const CliRun undo = runCli({"--undo", "--no-journal", journal()});

  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_THAT(undo.err, IsEmpty());
  EXPECT_EQ(listingFromMedium(), before);
}

TEST_P(Undo, AfterAKilledRunTakesBackWhatTheRunDidUpToItsLastRename) {
  const fs::path res = root() / "Res";
  makeLargeTree(res);
  const std::vector<std::string> before = listingFromMedium();

  // Killed while it waits to write its lines, between two entries: a
  // record is written before its rename, and one of a rename never made is
  // passed over.
  const CliRun killed = runCli({"-v", "--journal", journal(), res.string()},
                               {.stallOutput = std::chrono::milliseconds(ignoresCase() ? 2000 : 500),
                                .signal = SIGKILL,
                                .signalWhenBlockedOnOutput = true});
  ASSERT_EQ(killed.status, -1);
  const std::vector<std::string> halfway = listingFromMedium();
  const auto renamed = std::count_if(halfway.begin(), halfway.end(), [](const std::string& line) {
    const std::string path = line.substr(0, line.find('='));
    return !hasCapitals(fs::path(path).filename().string()) && path != "Res/";
  });
  ASSERT_GT(renamed, 0);
  ASSERT_LT(renamed, kEntries);

  const CliRun undo = runCli({"--undo", "-v", "--no-journal", journal()});

  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_THAT(undo.err, IsEmpty());
  EXPECT_THAT(listingFromMedium(), testing::ContainerEq(before)) << "undo:\n" << undo.out;
}

// What follows an undo that was killed: the same undo again, an undo of the
// killed undo's own journal, or a plain run.
struct AfterAKilledUndo {
  const char* label;
  enum class Next { SameUndo, UndoOfTheUndo, Run } next;
  // The summary each volume's next command prints, empty where not checked.
  const char* onDisk;
  const char* ignoringCase;
};

// Killed on entering a rename call: where the volume tells case apart,
// after two renames back; where it ignores case, after the first one and
// between the two steps of the second, which waits under a temporary name.
TEST_P(Undo, ThatWasKilledIsFinishedByTheSameUndoOrTakenBack) {
  const AfterAKilledUndo cases[] = {
      {"the same undo", AfterAKilledUndo::Next::SameUndo, "renamed 3, refused 0, already under their old names 2",
       "renamed 4, refused 0, already under their old names 1"},
      // Its last record is of a rename it never made, or only half made.
      {"an undo of the undo", AfterAKilledUndo::Next::UndoOfTheUndo,
       "renamed 2, refused 0, already under their old names 1", "renamed 2, refused 0"},
      {"a run", AfterAKilledUndo::Next::Run, "", ""},
  };
  const fs::path res = root() / "Res";
  for (const AfterAKilledUndo& next : cases) {
    SCOPED_TRACE(next.label);
    fs::remove_all(res);
    fs::remove_all(scratch_ / "undo.journal");
    fs::remove_all(journal());
    touch(res / "Drawable" / "Icon.PNG", "icon");
    touch(res / "Drawable" / "Logo.PNG", "logo");
    touch(res / "Values" / "Strings.XML", "strings");
    const std::vector<std::string> before = listingFromMedium();
    ASSERT_EQ(runCli({"--journal", journal(), res.string()}).status, 0);
    const std::vector<std::string> converted = listingFromMedium();
    const std::string undoJournal = (scratch_ / "undo.journal").string();

    runCli({"--undo", "--journal", undoJournal, journal()},
           {.runUnder = underStrace({"-e", std::string("inject=renameat2:signal=KILL:when=") + (ignoresCase() ? "6" : "3")})});

    const std::vector<std::string> halfway = listingFromMedium();
    ASSERT_NE(halfway, before);
    ASSERT_NE(halfway, converted);
    const auto parked = std::count_if(halfway.begin(), halfway.end(),
                                      [](const std::string& line) { return line.find("/.rescase-") != std::string::npos; });
    EXPECT_EQ(parked, ignoresCase() ? 1 : 0);
    const CliRun finished =
        next.next == AfterAKilledUndo::Next::SameUndo        ? runCli({"--undo", "--no-journal", journal()})
        : next.next == AfterAKilledUndo::Next::UndoOfTheUndo ? runCli({"--undo", "--no-journal", undoJournal})
                                                             : runCli({"--no-journal", res.string()});
    EXPECT_EQ(finished.status, 0) << finished.err;
    if (next.next != AfterAKilledUndo::Next::Run) {
      EXPECT_THAT(finished.err, IsEmpty());
      EXPECT_EQ(withoutTime(finished.out), std::string(next.next == AfterAKilledUndo::Next::SameUndo ? journal() : undoJournal) +
                                               ": " + (ignoresCase() ? next.ignoringCase : next.onDisk) + ", T s\n");
    }
    EXPECT_EQ(listingFromMedium(), next.next == AfterAKilledUndo::Next::SameUndo ? before : converted);
  }
}

TEST_P(Undo, RefusesAnEntryReplacedSinceAndAnOldNameTakenAndUndoesTheRest) {
  const fs::path res = root() / "Res";
  touch(res / "Icon.PNG", "icon");
  touch(res / "Logo.PNG", "logo");
  touch(res / "Back.PNG", "back");
  touch(res / "Drawable" / "Star.PNG", "star");
  touch(res / "Layout" / "Main.XML", "main");
  ASSERT_EQ(runCli({"--journal", journal(), res.string()}).status, 0);
  // Another file under the new name of one; the old name of another taken,
  // where the volume can hold it beside the new one, and of a folder, whose
  // entries are then undone where it stays.
  // Moved aside, not removed: a file made next could get its inode number.
  fs::rename(res / "icon.png", res / "moved.png");
  touch(res / "icon.png", "another file, of another size");
  if (!ignoresCase()) {
    touch(res / "Logo.PNG", "taken");
    fs::create_directory(res / "Layout");
  }
  fs::remove(res / "drawable" / "star.png");

  const CliRun undo = runCli({"--undo", "--no-journal", journal()});

  EXPECT_EQ(undo.status, 1);
  const std::string folder = fs::absolute(res).string() + "/";
  std::vector<std::string> refusals = {
      "refused: " + folder + "Drawable/star.png -> Star.PNG: no longer there",
      "refused: " + folder + "icon.png -> Icon.PNG: not the entry that was renamed: another one has its name now"};
  if (!ignoresCase())
    for (const std::string name : {"logo.png -> Logo.PNG", "layout -> Layout"})
      refusals.push_back("refused: " + folder + name + ": a different entry already holds the name");
  std::vector<std::string> lines = linesOf(undo.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_THAT(lines.back(), testing::StartsWith("rescase-cli: "));
  lines.pop_back();
  EXPECT_THAT(lines, testing::UnorderedElementsAreArray(refusals));
  std::vector<std::string> after = {"Res/", "Res/Back.PNG=back", "Res/Drawable/",
                                    "Res/icon.png=another file, of another size", "Res/moved.png=icon"};
  if (ignoresCase()) after.insert(after.end(), {"Res/Logo.PNG=logo", "Res/Layout/", "Res/Layout/Main.XML=main"});
  else
    after.insert(after.end(),
                 {"Res/Logo.PNG=taken", "Res/logo.png=logo", "Res/Layout/", "Res/layout/", "Res/layout/Main.XML=main"});
  std::sort(after.begin(), after.end());
  EXPECT_EQ(listingFromMedium(), after);
}

INSTANTIATE_TEST_SUITE_P(Volumes, Undo, testing::Values(Volume::Disk, Volume::Tmpfs, Volume::Exfat),
                         [](const auto& info) { return volumeName(info.param); });

TEST(UndoJournal, ADryRunWritesNoneAndAnUndoOfTheLastRunNeedsNoName) {
  TempFolder temp;
  touch(temp / "Res" / "Layout" / "Main.XML", "main");
  const std::string res = (temp / "Res").string();
  const fs::path journals = fs::path(journalStateFolder()) / "rescase";
  const auto journalCount = [&] {
    return fs::exists(journals) ? std::distance(fs::directory_iterator(journals), fs::directory_iterator()) : 0;
  };
  const auto journalsBefore = journalCount();

  EXPECT_EQ(runCli({"-n", res}).status, 0);
  EXPECT_EQ(journalCount(), journalsBefore);
  EXPECT_EQ(runCli({res}).status, 0);
  EXPECT_EQ(journalCount(), journalsBefore + 1);

  // The dry run of the undo foretells it, the folder's own rename first.
  const CliRun predicted = runCli({"--undo", "-n"});
  EXPECT_EQ(predicted.status, 0) << predicted.err;
  const std::string folder = fs::absolute(res).string() + "/";
  EXPECT_THAT(linesOf(predicted.out), testing::ElementsAre(folder + "layout -> Layout", folder + "Layout/main.xml -> Main.XML",
                                                           testing::HasSubstr(": would rename 2, would refuse 0")));
  EXPECT_TRUE(fs::exists(temp / "Res" / "layout" / "main.xml"));

  const CliRun undo = runCli({"--undo"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(treeListing(temp.path()), (std::vector<std::string>{"Res/", "Res/Layout/", "Res/Layout/Main.XML=main"}));
  // The undo is a run with a journal of its own, and so can be undone.
  EXPECT_EQ(runCli({"--undo"}).status, 0);
  EXPECT_TRUE(fs::exists(temp / "Res" / "layout" / "main.xml"));
}

TEST(UndoJournal, OneThatCannotBeWrittenStopsTheRunBeforeAnyRename) {
  TempFolder temp;
  touch(temp / "Res" / "Icon.PNG", "icon");

  const CliRun run = runCli({"--journal", (temp / "Missing" / "run.journal").string(), (temp / "Res").string()});

  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "rescase-cli: cannot write the journal: " + (temp / "Missing" / "run.journal").string() +
                         ": No such file or directory; nothing was renamed (--no-journal runs without one)\n");
  EXPECT_TRUE(fs::exists(temp / "Res" / "Icon.PNG"));
}

// A volume of a few hundred kilobytes for a journal alone: a tmpfs mounted
// in a scratch folder, which refuses to grow past its size.
class SmallVolume {
 public:
  SmallVolume(fs::path root, const std::string& size) : root_(std::move(root)) {
    fs::create_directory(root_);
    if (::mount("tmpfs", root_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0)
      mounted_ = true;
    else
      skipReason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
  }
  SmallVolume(const SmallVolume&) = delete;
  SmallVolume& operator=(const SmallVolume&) = delete;
  ~SmallVolume() {
    if (mounted_) ::umount2(root_.c_str(), MNT_DETACH);
  }

  const std::string& skipReason() const { return skipReason_; }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
  bool mounted_ = false;
  std::string skipReason_;
};

// The journal fills its volume part way through the run: the renames stop
// with a word of it, never with a write into the mapping that has no room
// behind it (SIGBUS); the journal holds every rename that was made, and the
// undo gives back every old name.
TEST(UndoJournal, OneThatFillsItsVolumeStopsTheRenamesAndHoldsEachOneMade) {
  TempFolder temp;
  const SmallVolume small(temp / "small", "512k");
  if (!small.skipReason().empty()) {
    RESCASE_SKIP_UNLESS_REQUIRED(small.skipReason());
  }
  // Names of 255 bytes, some 280 bytes a record (a new name that is the old
  // one's lower-case form is not written), so that the journal fills the
  // volume at about 1,900 records.
  constexpr int kFiles = 3000;
  const fs::path res = temp / "Res";
  for (int i = 0; i < kFiles; ++i) touch(res / ("F" + std::to_string(10000 + i) + std::string(249, 'X')), "");
  const std::vector<std::string> before = treeListing(res);
  const std::string journal = (small.root() / "run.journal").string();

  const CliRun run = runCli({"--journal", journal, res.string()});

  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_THAT(linesOf(run.err), testing::Contains(testing::HasSubstr(journal + ": No space left on device")));
  const auto renamed = std::count_if(fs::directory_iterator(res), fs::directory_iterator(),
                                     [](const fs::directory_entry& entry) { return entry.path().filename().string()[0] == 'f'; });
  EXPECT_GT(renamed, 0);
  EXPECT_LT(renamed, kFiles);
  const CliRun undo = runCli({"--undo", "--no-journal", journal});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_THAT(undo.out, testing::HasSubstr(": renamed " + std::to_string(renamed) + ", refused 0"));
  EXPECT_EQ(treeListing(res), before);
}

}  // namespace
}  // namespace rescase::test

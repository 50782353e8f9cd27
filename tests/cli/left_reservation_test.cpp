// Reservations that a killed rescase-cli left behind. On FUSE exFAT and on
// NTFS through ntfs-3g, whose rename cannot refuse to replace, the layer
// reserves the new name (an empty file or folder) and then renames onto it
// with a plain renameat: strace kills the process on entering that call, and
// the next run removes the reservation and finishes the entry. An empty
// entry that is no such reservation, or one that another program has used
// since, stays, and the entry is reported as before.

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "rename/lower_case.h"
#include "tests/cli/run_cli.h"
#include "tests/cli/traced_tree.h"
#include "tests/support/temp_tree.h"
#include "tests/support/volumes.h"

namespace rescase::test {
namespace {

namespace fs = std::filesystem;

// The rename onto a reservation that a run is killed at: the first of its
// renameat calls that this picks.
using KillPoint = bool (*)(const RenameCall&);

// A rename to the lower-case name in one step (NTFS tells case apart).
bool singleStep(const RenameCall& call) { return !isTemporary(call.from) && !isTemporary(call.to); }
// The first step of a two-step rename, to the temporary name.
bool firstStep(const RenameCall& call) { return isTemporary(call.to); }
// The second step, from the temporary name to the lower-case one.
bool secondStep(const RenameCall& call) { return isTemporary(call.from) && !hasCapitals(call.to); }
// Back to the old name, after the second step was refused.
bool putBack(const RenameCall& call) { return isTemporary(call.from) && hasCapitals(call.to); }

// The empty files and folders below `root`, relative to it.
std::vector<std::string> emptyEntries(const fs::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (fs::is_empty(entry.path())) found.push_back(fs::relative(entry.path(), root).string());
  return found;
}

class OnImage : public TracedOnVolume {
 protected:
  // A fresh copy of `files` in `folder`, whose conversion was killed on
  // entering the rename that `at` picks; empty where the run makes none.
  // The call's number comes from a probe run over another copy, which asks
  // for the same calls in the same order. Both runs with strace's
  // `condition` options where there are any.
  fs::path killedTree(const std::string& folder, const Files& files, KillPoint at,
                      std::vector<std::string> condition = {}) {
    const fs::path log = work_ / (folder + ".log");
    condition.insert(condition.end(), {"-e", "trace=renameat,renameat2"});
    std::vector<std::string> probe = condition;
    probe.insert(probe.end(), {"-s", "512", "-o", log.string()});
    runTraced(freshTree(folder + "-probe", files), probe);
    const std::vector<RenameCall> calls = renameCalls(log, "renameat");
    const auto kill = std::find_if(calls.begin(), calls.end(), at);
    if (kill == calls.end()) return {};
    const fs::path tree = freshTree(folder, files);
    condition.insert(condition.end(), {"-o", "/dev/null", "-e",
                                       "inject=renameat:signal=KILL:when=" + std::to_string(kill - calls.begin() + 1)});
    runTraced(tree, condition);
    return tree;
  }
};

const std::string kLongName = std::string(240, 'N') + ".PNG";  // waits in a temporary folder of its own

struct KilledCase {
  const char* label;
  Volume volume;
  Files files;
  KillPoint at;
  int status;             // of the next run
  std::string summary;    // of the next run, without its time
  std::string keepsName;  // the file that ends under its old name, where one does
  // Whether a dry run before it foresees what it does. Not for a
  // reservation in a temporary folder, whose rename to its own lower-case
  // spelling only a volume that ignores case refuses: a dry run does not
  // know that it does.
  bool foreseen;
  friend void PrintTo(const KilledCase& c, std::ostream* os) { *os << c.label; }
};

// A run's summary as a dry run words it.
std::string foreseen(std::string summary) {
  for (const auto& [done, would] : {std::pair<std::string, std::string>{"renamed", "would rename"},
                                    {"refused", "would refuse"}, {"recovered", "would recover"}})
    if (const std::size_t at = summary.find(done); at != std::string::npos) summary.replace(at, done.size(), would);
  return summary;
}

class KilledBetweenReservationAndRename : public OnImage, public testing::WithParamInterface<KilledCase> {
 protected:
  void SetUp() override { mount(GetParam().volume); }
};

TEST_P(KilledBetweenReservationAndRename, TheNextRunRemovesTheReservationAndFinishesTheEntry) {
  const KilledCase& killed = GetParam();
  const fs::path tree = killedTree("tree", killed.files, killed.at);
  ASSERT_FALSE(tree.empty()) << "no such rename";
  const std::vector<std::string> left = listingFromMedium(tree);
  ASSERT_EQ(emptyEntries(tree).size(), 1u) << "the reservation, and nothing renamed onto it: "
                                           << testing::PrintToString(left);
  if (killed.foreseen) {
    const CliRun dryRun = runCli({"--dry-run", tree.string()});
    EXPECT_EQ(dryRun.status, killed.status) << dryRun.err;
    EXPECT_THAT(withoutTime(dryRun.out), testing::EndsWith("/tree: " + foreseen(killed.summary) + ", T s (dry run)\n"));
    EXPECT_EQ(listingFromMedium(tree), left);
  }

  const CliRun run = runCli({tree.string()});

  EXPECT_EQ(run.status, killed.status) << run.err;
  // Nothing said of the reservation: no rename of it, no refusal.
  EXPECT_THAT(withoutTime(run.out), testing::EndsWith("/tree: " + killed.summary + ", T s\n"));
  EXPECT_EQ(listingFromMedium(tree), listingAfter(killed.files, killed.keepsName, killed.keepsName))
      << "left by the killed run: " << testing::PrintToString(left);
}

const Files kFile = {{"Icon.PNG", "icon"}}, kFolder = {{"Values/strings.xml", "strings"}},
            kLong = {{kLongName, "long"}};
constexpr char kRecovered[] = "renamed 0, refused 0, recovered 1", kRenamed[] = "renamed 1, refused 0";

INSTANTIATE_TEST_SUITE_P(
    Renames, KilledBetweenReservationAndRename,
    testing::Values(
        KilledCase{"Exfat_SecondStepOfAFile", Volume::Exfat, kFile, secondStep, 0, kRecovered, {}, true},
        KilledCase{"Exfat_SecondStepOfAFolder", Volume::Exfat, kFolder, secondStep, 0, kRecovered, {}, true},
        // Renamed in its temporary folder, then recovered out of it.
        KilledCase{"Exfat_SecondStepOfALongName", Volume::Exfat, kLong, secondStep, 0,
                   "renamed 1, refused 0, recovered 1", {}, true},
        // The reservation of the temporary name: the entry has not moved yet.
        KilledCase{"Exfat_FirstStepOfAFile", Volume::Exfat, kFile, firstStep, 0, kRenamed, {}, true},
        KilledCase{"Exfat_FirstStepOfAFolder", Volume::Exfat, kFolder, firstStep, 0, kRenamed, {}, true},
        KilledCase{"Exfat_FirstStepOfALongName", Volume::Exfat, kLong, firstStep, 0, kRenamed, {}, false},
        KilledCase{"Ntfs_OneStepOfAFile", Volume::Ntfs, kFile, singleStep, 0, kRenamed, {}, true},
        KilledCase{"Ntfs_OneStepOfAFolder", Volume::Ntfs, kFolder, singleStep, 0, kRenamed, {}, true},
        // icon.png is another entry's: the old name is reserved for the way
        // back, and the entry ends under it, reported as taken.
        KilledCase{"Ntfs_PutBack", Volume::Ntfs, {{"Icon.PNG", "icon"}, {"icon.png", "other"}}, putBack, 1,
                   "renamed 0, refused 1, recovered 1", "Icon.PNG", true}),
    [](const auto& info) { return std::string(info.param.label); });

class OnTheDisk : public OnImage {
 protected:
  void SetUp() override { mount(Volume::Disk); }
};

// Where the kernel has no renameat2 (or a filter hides it), a folder, which
// has no hard links, is renamed onto a reservation on any volume; the next
// run, with renameat2, meets the reservation as the kernel's EEXIST.
TEST_F(OnTheDisk, AFolderKilledBeforeItsRenameWithoutRenameat2IsFinishedByTheNextRun) {
  const fs::path tree = killedTree("tree", kFolder, singleStep, {"-e", "inject=renameat2:error=ENOSYS"});
  ASSERT_FALSE(tree.empty()) << "no such rename";
  ASSERT_EQ(emptyEntries(tree), std::vector<std::string>{"values"});

  const CliRun run = runCli({tree.string()});

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(withoutTime(run.out), testing::EndsWith("/tree: " + std::string(kRenamed) + ", T s\n"));
  EXPECT_EQ(treeListing(tree), listingAfter(kFolder));
}

struct UnmarkedCase {
  const char* label;
  Volume volume;
  Files files;
  std::string emptyEntry;  // a folder where it ends with "/"
  friend void PrintTo(const UnmarkedCase& c, std::ostream* os) { *os << c.label; }
};

class AnotherProgramsEmptyEntry : public OnImage, public testing::WithParamInterface<UnmarkedCase> {
 protected:
  void SetUp() override { mount(GetParam().volume); }
};

TEST_P(AnotherProgramsEmptyEntry, UnderTheNewNameStaysAndTheEntryIsReported) {
  const UnmarkedCase& unmarked = GetParam();
  const fs::path tree = freshTree("tree", unmarked.files);
  if (unmarked.emptyEntry.ends_with('/'))
    fs::create_directory(tree / unmarked.emptyEntry);
  else
    touch(tree / unmarked.emptyEntry, "");
  const std::vector<std::string> before = treeListing(tree);

  const CliRun run = runCli({tree.string()});

  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_THAT(run.err, testing::StartsWith("refused: "));
  EXPECT_EQ(listingFromMedium(tree), before);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, AnotherProgramsEmptyEntry,
    testing::Values(UnmarkedCase{"Ntfs_File", Volume::Ntfs, {{"Icon.PNG", "icon"}}, "icon.png"},
                    UnmarkedCase{"Ntfs_Folder", Volume::Ntfs, {{"Values/strings.xml", "strings"}}, "values/"},
                    // Under a temporary name, as a killed run leaves an entry.
                    UnmarkedCase{
                        "Exfat_File", Volume::Exfat, {{".rescase-0123456789abcdef-Icon.PNG", "icon"}}, "icon.png"},
                    UnmarkedCase{"Exfat_Folder",
                                 Volume::Exfat,
                                 {{".rescase-0123456789abcdef-Values/strings.xml", "strings"}},
                                 "values/"}),
    [](const auto& info) { return std::string(info.param.label); });

class ALeftReservation : public OnImage {
 protected:
  void SetUp() override { mount(Volume::Ntfs); }
};

// Written into, or given an entry, by another program that then set its time
// back (as an archive's extraction sets times): no longer empty, it is that
// program's now.
TEST_F(ALeftReservation, ThatAnotherProgramFilledStaysAndTheEntryIsReported) {
  for (const Files& files : {kFile, kFolder}) {
    const std::string name = fs::path(files.front().first).begin()->string();
    SCOPED_TRACE(name);
    const fs::path tree = killedTree(name, files, singleStep);
    ASSERT_FALSE(tree.empty());
    const fs::path reservation = tree / lowerCaseForm(name);
    struct stat marked;
    ASSERT_EQ(::stat(reservation.c_str(), &marked), 0);
    if (fs::is_directory(reservation))
      touch(reservation / "theirs", "theirs");
    else
      touch(reservation, "theirs");
    const struct timespec times[2] = {marked.st_mtim, marked.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, reservation.c_str(), times, 0), 0);
    const std::vector<std::string> before = listingFromMedium(tree);

    const CliRun run = runCli({tree.string()});

    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(listingFromMedium(tree), before);
  }
}

}  // namespace
}  // namespace rescase::test

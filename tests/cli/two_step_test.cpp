// rescase-cli's two-step renames on a real exFAT volume, where every
// case-only rename goes through a temporary name, with system calls failed
// or the process killed by strace where the kernel answers: whatever
// happens between the steps, each entry ends under exactly one name, and a
// name that is not its own is reported, then recovered by the next walk.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <random>
#include <regex>
#include <system_error>

#include "rename/lower_case.h"
#include "rename/temporary_name.h"
#include "rename/walk.h"
#include "tests/cli/run_cli.h"
#include "tests/cli/traced_tree.h"
#include "tests/support/recording_listener.h"
#include "tests/support/temp_tree.h"
#include "tests/support/volumes.h"

namespace rescase::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAreArray;
namespace fs = std::filesystem;

// Each test on a fresh exFAT image.
class TwoStepOnExfat : public TracedOnVolume {
 protected:
  void SetUp() override { mount(Volume::Exfat); }

  // The renameat2 calls that converting a fresh copy of `files` asks for:
  // the same calls in the same order as for any other fresh copy.
  std::vector<RenameCall> probe(const Files& files) {
    const fs::path log = work_ / "probe.log";
    const CliRun run = runTraced(freshTree("probe", files), {"-s", "512", "-o", log.string(), "-e", "trace=renameat2"});
    EXPECT_EQ(run.status, 0) << run.err;
    return renameCalls(log);
  }

  CliRun runInjected(const fs::path& tree, const std::string& injection) {
    return runTraced(tree, {"-o", "/dev/null", "-e", "trace=renameat2", "-e", "inject=renameat2:" + injection});
  }
};

const Files kSmallTree = {{"Icon.PNG", "icon"},
                          {"Logo.PNG", "logo"},
                          {"Values/Strings.XML", "strings"},
                          {"Values/Colors.XML", "colors"},
                          {"Zeta.PNG", "zeta"}};

// A fresh copy of kSmallTree and the first two-step rename its walk makes:
// the renameat2 call of its first step (to the temporary name), the second
// being the call after it.
struct FirstTwoStep {
  fs::path tree;
  std::size_t firstCall = 0;  // counted from 1, as strace's when= counts
  std::string name;           // the entry's name
  std::string folder;         // where the walk finds it: the tree, "/", the path of its folder
};

class FaultedTwoStep : public TwoStepOnExfat {
 protected:
  FirstTwoStep faultedTree() {
    const std::vector<RenameCall> calls = probe(kSmallTree);
    const auto first = std::find_if(calls.begin(), calls.end(), [](const RenameCall& c) { return isTemporary(c.to); });
    EXPECT_NE(first, calls.end());
    if (first == calls.end()) return {};
    EXPECT_TRUE(first + 1 != calls.end() && first[1].from == first->to) << "the second step follows the first";
    FirstTwoStep step{freshTree("faulted", kSmallTree), std::size_t(first - calls.begin()) + 1, first->from, {}};
    for (const auto& [path, content] : kSmallTree)
      if (fs::path(path).filename() == step.name)
        step.folder = step.tree.string() + "/" + path.substr(0, path.size() - step.name.size());
    return step;
  }

  CliRun runFailing(const FirstTwoStep& step, int error, std::size_t call, std::size_t lastCall = 0) {
    std::string when = std::to_string(call);
    if (lastCall > 0) when += ".." + std::to_string(lastCall);
    return runInjected(step.tree, "error=" + std::to_string(error) + ":when=" + when);
  }
};

struct FaultCase {
  const char* label;
  bool firstStep;  // else the second
  int error;
  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.label; }
};

class FaultOfAStep : public FaultedTwoStep, public testing::WithParamInterface<FaultCase> {};

TEST_P(FaultOfAStep, PutsTheEntryBackAndReportsItByItsPath) {
  const FaultCase& fault = GetParam();
  const FirstTwoStep step = faultedTree();
  ASSERT_FALSE(step.folder.empty());

  const CliRun run = runFailing(step, fault.error, step.firstCall + (fault.firstStep ? 0 : 1));

  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "refused: " + step.folder + step.name + " -> " + lowerCaseForm(step.name) +
                         ": the rename failed: " + std::generic_category().message(fault.error) + "\n" + refusalAdvice(1) + "\n");
  EXPECT_EQ(treeListing(step.tree), listingAfter(kSmallTree, step.name, step.name));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FaultOfAStep,
    testing::Values(FaultCase{"second_EIO", false, EIO}, FaultCase{"second_ENOSPC", false, ENOSPC},
                    FaultCase{"second_EXDEV", false, EXDEV}, FaultCase{"second_EINTR", false, EINTR},
                    FaultCase{"second_ENOMEM", false, ENOMEM}, FaultCase{"second_EMLINK", false, EMLINK},
                    FaultCase{"second_EDQUOT", false, EDQUOT}, FaultCase{"second_ELOOP", false, ELOOP},
                    // An interrupted call is no fault of the folder.
                    FaultCase{"first_EINTR", true, EINTR}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(FaultedTwoStep, AFaultOfTheFirstStepEndsTheLevelAndLeavesNoTemporaryName) {
  const FirstTwoStep step = faultedTree();
  ASSERT_FALSE(step.folder.empty());

  const CliRun run = runFailing(step, EIO, step.firstCall);

  // The line of the level names the entry; the level's entries after it
  // keep their names, the entry too.
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, testing::EndsWith(": rename " + step.name + ": Input/output error\n"));
  std::map<std::string, std::vector<std::string>> holders;  // content -> paths
  for (const std::string& line : treeListing(step.tree)) {
    EXPECT_EQ(line.find(".rescase-"), std::string::npos) << line;
    if (const std::size_t equals = line.find('='); equals != std::string::npos)
      holders[line.substr(equals + 1)].push_back(line.substr(0, equals));
  }
  for (const auto& [path, content] : kSmallTree) {
    ASSERT_EQ(holders[content].size(), 1u) << content;
    EXPECT_EQ(fs::path(holders[content][0]).filename() == step.name, fs::path(path).filename() == step.name);
  }
}

TEST_F(FaultedTwoStep, ATakenTemporaryNameGivesWayToAFreshOne) {
  const FirstTwoStep step = faultedTree();

  const CliRun run = runFailing(step, EEXIST, step.firstCall);

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(treeListing(step.tree), listingAfter(kSmallTree));
}

TEST_F(FaultedTwoStep, AnEntryThatCannotBePutBackIsReportedUnderBothNamesThenRecovered) {
  const FirstTwoStep step = faultedTree();
  ASSERT_FALSE(step.folder.empty());
  const std::string lowered = lowerCaseForm(step.name);

  // The second step and the put-back after it.
  const CliRun run = runFailing(step, EIO, step.firstCall + 1, step.firstCall + 2);

  EXPECT_EQ(run.status, 1);
  static const std::regex stranded("refused: (.*) -> (.*): left under a temporary name \\((.*/)([^/]*)\\)\n");
  std::smatch line;
  const std::string err = run.err;  // the match points into it
  ASSERT_TRUE(std::regex_search(err, line, stranded)) << err;
  EXPECT_THAT(linesOf(err), testing::Contains(refusalAdvice(1)));
  EXPECT_EQ(line[1], step.folder + step.name);
  EXPECT_EQ(line[2], lowered);
  EXPECT_EQ(line[3], step.folder);
  const std::string temporary = line[4];
  ASSERT_TRUE(parseTemporaryName(temporary));
  EXPECT_EQ(parseTemporaryName(temporary)->oldName, step.name);
  EXPECT_EQ(treeListing(step.tree), listingAfter(kSmallTree, step.name, temporary));

  RecordingListener listener;
  LowerCaseFolderTree(step.tree.string(), listener);

  EXPECT_THAT(listener.recoveries, ElementsAre(step.folder + temporary + " -> " + lowered));
  EXPECT_THAT(listener.refusals, IsEmpty());
  EXPECT_EQ(treeListing(step.tree), listingAfter(kSmallTree));
}

TEST_F(TwoStepOnExfat, ARecoveryAsksForItsTwoNamesAndParksTheEntryNowhereElse) {
  // On exFAT icon.png holds Icon.PNG too: neither is free.
  const std::string temporary = parkingFor("Icon.PNG", 0x0123456789abcdef).name;
  const fs::path tree = freshTree("recovered", {{temporary, "icon"}, {"icon.png", "other"}});
  const fs::path log = work_ / "recovered.log";

  const CliRun run = runTraced(tree, {"-s", "512", "-o", log.string(), "-e", "trace=renameat2"});

  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "refused: " + tree.string() + "/Icon.PNG -> icon.png: left under a temporary name (" +
                         tree.string() + "/" + temporary + ")\n" + refusalAdvice(1) + "\n");
  const std::vector<RenameCall> calls = renameCalls(log);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].from + " -> " + calls[0].to, temporary + " -> icon.png");
  EXPECT_EQ(calls[1].from + " -> " + calls[1].to, temporary + " -> Icon.PNG");
  EXPECT_THAT(treeListing(tree), ElementsAre(temporary + "=icon", "icon.png=other"));
}

// Folders of files and a folder in a folder: some 140 renameat2 calls.
Files largeTree() {
  Files files;
  for (const std::string folder :
       {"Drawable-HDPI", "Drawable-MDPI", "Layout", "Layout/Sub-Layout", "Raw", "Values", "Values-ZH"})
    for (int i = 0; i < 6; ++i) {
      const std::string name = folder.substr(folder.rfind('/') + 1) + "_File" + std::to_string(i) + ".PNG";
      files.push_back({folder + "/" + name, name});
    }
  return files;
}

TEST_F(TwoStepOnExfat, AWalkRecoversWhatAKilledRunLeftBetweenItsSteps) {
  const Files files = largeTree();
  const std::vector<RenameCall> calls = probe(files);
  // Killed on entering a renameat2 call: at random calls, and at the second
  // step of every folder (the names without an extension here), which
  // strands a whole folder.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> anyCall(1, calls.size());
  std::vector<std::size_t> killAt;
  for (int i = 0; i < 30; ++i) killAt.push_back(anyCall(random));
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (isTemporary(calls[i].from) && !fs::path(parseTemporaryName(calls[i].from)->oldName).has_extension())
      killAt.push_back(i + 1);
  int strandedFiles = 0, strandedFolders = 0;
  std::vector<fs::path> trees;

  for (std::size_t point : killAt) {
    SCOPED_TRACE("killed at renameat2 call " + std::to_string(point));
    const fs::path tree = freshTree("killed-" + std::to_string(trees.size()), files);
    trees.push_back(tree);
    runInjected(tree, "signal=KILL:when=" + std::to_string(point));
    std::vector<std::string> parked;  // "folder/temporary -> lower-case name", as the walk reports it
    for (const auto& entry : fs::recursive_directory_iterator(tree)) {
      const std::string name = entry.path().filename().string();
      if (!isTemporary(name)) continue;
      ASSERT_TRUE(parseTemporaryName(name)) << name;
      parked.push_back(entry.path().parent_path().string() + "/" + name + " -> " +
                       lowerCaseForm(parseTemporaryName(name)->oldName));
      ++(entry.is_directory() ? strandedFolders : strandedFiles);
    }
    EXPECT_LE(parked.size(), 1u);

    RecordingListener listener;
    const WalkSummary summary = LowerCaseFolderTree(tree.string(), listener);

    EXPECT_THAT(listener.recoveries, UnorderedElementsAreArray(parked));
    EXPECT_EQ(summary.recovered, parked.size());
    EXPECT_THAT(listener.refusals, IsEmpty());
    EXPECT_THAT(listener.failedLevels, IsEmpty());
  }
  // What the medium holds, not the kernel's caches.
  ASSERT_TRUE(remount());
  for (const fs::path& tree : trees) EXPECT_EQ(treeListing(tree), listingAfter(files)) << tree;
  EXPECT_GT(strandedFiles, 0);
  EXPECT_GT(strandedFolders, 0);
}

// A name too long to be kept whole in a temporary name of its own waits in a
// temporary folder under its old name: killed between the steps, the next
// walk gives it its lower-case name, every byte of it. The lengths: the
// longest that fits beside the tag, the shortest that does not, the longest
// there is; each with a two-byte character and a file and a folder.
TEST_F(TwoStepOnExfat, AWalkRecoversANameOfAnyLengthThatAKilledRunLeftBetweenItsSteps) {
  for (const std::size_t length : {229u, 230u, 255u}) {
    for (const bool folder : {false, true}) {
      const std::string name = "\xC3\x84" + std::string(length - 2 - 4, 'N') + (folder ? "DIRS" : ".PNG");
      SCOPED_TRACE(std::to_string(length) + " bytes, " + (folder ? "a folder" : "a file"));
      ASSERT_EQ(name.size(), length);
      const Files files = {{folder ? name + "/inner.txt" : name, "content"}};
      const std::vector<RenameCall> calls = probe(files);
      const auto second =
          std::find_if(calls.begin(), calls.end(), [](const RenameCall& call) { return isTemporary(call.from); });
      ASSERT_NE(second, calls.end());
      const fs::path tree = freshTree("killed-" + std::to_string(length) + (folder ? "-folder" : ""), files);

      runInjected(tree, "signal=KILL:when=" + std::to_string(second - calls.begin() + 1));

      ASSERT_TRUE(remount());
      std::vector<std::string> left;
      for (const auto& entry : fs::directory_iterator(tree)) left.push_back(entry.path().filename().string());
      ASSERT_EQ(left.size(), 1u);
      EXPECT_TRUE(isTemporary(left.front())) << "killed before its second step: " << left.front();
      RecordingListener listener;
      const WalkSummary summary = LowerCaseFolderTree(tree.string(), listener);
      EXPECT_EQ(summary.recovered, 1u);
      EXPECT_THAT(listener.refusals, IsEmpty());
      ASSERT_TRUE(remount());
      EXPECT_EQ(treeListing(tree), listingAfter(files));
    }
  }
}

// An undo gives a case-only rename its capitals back in two steps here too,
// whatever the name's length. Killed between the steps of any of its
// renames, or on its rename onto the reservation of the name with capitals,
// the entry waits under a temporary name (or in a temporary folder) holding
// that name: the same undo again gives it that name, a walk its lower-case
// one, every byte of it.
TEST_F(TwoStepOnExfat, AnUndoKilledBetweenItsStepsIsFinishedByTheSameUndoOrTakenBackByAWalk) {
  const std::string longName = "\xC3\x84" + std::string(255 - 2 - 4, 'N') + ".PNG";
  const Files files = {{"Icon.PNG", "icon"}, {longName, "long"}, {"Values/" + longName.substr(0, 230), "long folder"}};
  const auto convertedTree = [&](const std::string& folder) {
    const fs::path tree = freshTree(folder, files);
    EXPECT_EQ(runCli({"--journal", (work_ / (folder + ".journal")).string(), tree.string()}).status, 0);
    return tree;
  };
  const fs::path probed = convertedTree("probe");
  const fs::path log = work_ / "undo.log";
  ASSERT_EQ(runTraced({"--undo", "--no-journal", (work_ / "probe.journal").string()},
                      {"-s", "512", "-o", log.string(), "-e", "trace=renameat2,renameat"})
                .status,
            0);
  const std::vector<std::string> before = treeListing(probed);
  // strace's injections at the second steps: "renameat2:...:when=N" for
  // the rename asked for, "renameat:...:when=N" for the one onto its
  // reservation.
  std::vector<std::string> secondSteps;
  for (const std::string call : {"renameat2", "renameat"}) {
    const std::vector<RenameCall> calls = renameCalls(log, call);
    for (std::size_t i = 0; i < calls.size(); ++i)
      if (isTemporary(calls[i].from)) secondSteps.push_back(call + ":signal=KILL:when=" + std::to_string(i + 1));
  }
  // Icon.PNG, the long file, Values and the long folder in it, each twice.
  ASSERT_EQ(secondSteps.size(), 8u);

  for (std::size_t point = 0; point < secondSteps.size(); ++point) {
    for (const bool walk : {false, true}) {
      SCOPED_TRACE("killed at " + secondSteps[point] + (walk ? ", then a walk" : ", then the undo"));
      const std::string folder = "killed-" + std::to_string(point) + (walk ? "-walk" : "-undo");
      const fs::path tree = convertedTree(folder);
      const std::string journal = (work_ / (folder + ".journal")).string();

      runTraced({"--undo", "--no-journal", journal},
                {"-o", "/dev/null", "-e", "trace=renameat2,renameat", "-e", "inject=" + secondSteps[point]});

      ASSERT_TRUE(remount());
      EXPECT_THAT(treeListing(tree), testing::Contains(testing::HasSubstr(".rescase-")));
      if (walk) {
        RecordingListener listener;
        const WalkSummary summary = LowerCaseFolderTree(tree.string(), listener);
        EXPECT_EQ(summary.recovered, 1u);
        EXPECT_THAT(listener.refusals, IsEmpty());
      } else {
        const CliRun undo = runCli({"--undo", "--no-journal", journal});
        EXPECT_EQ(undo.status, 0) << undo.err;
        EXPECT_THAT(undo.err, IsEmpty());
      }
      ASSERT_TRUE(remount());
      EXPECT_EQ(treeListing(tree), walk ? listingAfter(files) : before);
    }
  }
}

}  // namespace
}  // namespace rescase::test

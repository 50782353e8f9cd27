// SIGINT, SIGTERM and SIGHUP while rescase-cli converts a large tree, at
// points chosen by a fixed seed: the entry in hand is finished, both steps
// of a rename through a temporary name included, the run says what it did
// and that it was stopped, converts no later FOLDER and exits with 128 plus
// the signal's number; a second run converts the rest.

#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <random>
#include <regex>

#include "tests/cli/large_tree.h"
#include "tests/cli/run_cli.h"
#include "tests/cli/under_strace.h"
#include "tests/support/temp_tree.h"
#include "tests/support/volumes.h"

namespace rescase::test {
namespace {

using nlohmann::json;
using testing::ElementsAre;
using testing::IsEmpty;
namespace fs = std::filesystem;

struct SignalCase {
  Volume volume;
  int signal;
  const char* name;
  bool json;
  std::uint32_t seed;
};

std::string caseName(const SignalCase& c) {
  return volumeName(c.volume) + "_" + c.name + (c.json ? "_Json" : "_Text");
}

std::string caseName(const testing::TestParamInfo<SignalCase>& info) { return caseName(info.param); }

void PrintTo(const SignalCase& c, std::ostream* out) { *out << caseName(c); }

class Stop : public testing::TestWithParam<SignalCase> {};

TEST_P(Stop, FinishesTheEntryInHandReportsAndExitsWith128PlusTheSignal) {
  const SignalCase& c = GetParam();
  VolumeFolder volume(c.volume);
  if (!volume.skipReason().empty()) {
    RESCASE_SKIP_UNLESS_REQUIRED(volume.skipReason());
  }
  const fs::path res = volume.root() / "Res", later = volume.root() / "Later";
  makeLargeTree(res);
  touch(later / "Icon.PNG", "later");
  std::mt19937 random(c.seed);
  const std::size_t signalAfter = stopPoint(random);
  const std::chrono::microseconds delay{std::uniform_int_distribution<int>(0, 2'000)(random)};
  std::vector<std::string> arguments = {"--verbose", res.string(), later.string()};
  if (c.json) arguments.insert(arguments.begin(), "--json");

  const CliRun run =
      runCli(arguments, {.signal = c.signal, .signalAfterOutput = signalAfter, .signalDelay = delay});

  SCOPED_TRACE("signal after " + std::to_string(signalAfter) + " bytes and " + std::to_string(delay.count()) + " µs");
  EXPECT_EQ(run.status, 128 + c.signal);
  EXPECT_THAT(linesOf(run.err),
              ElementsAre("rescase-cli: interrupted by " + std::string(c.name) + "; the rest was not converted"));
  std::uint64_t renamed = 0;
  if (c.json) {
    const json document = json::parse(run.out);
    EXPECT_EQ(document["interrupted"], c.name);
    ASSERT_EQ(document["folders"].size(), 1u);  // Later was not started
    EXPECT_EQ(document["folders"][0]["folder"], res.string());
    renamed = document["folders"][0]["renamed"].get<std::uint64_t>();
    EXPECT_EQ(document["folders"][0]["renames"].size(), renamed);
  } else {
    const std::vector<std::string> lines = linesOf(withoutTime(run.out));
    ASSERT_FALSE(lines.empty());
    std::smatch summary;
    ASSERT_TRUE(std::regex_match(lines.back(), summary,
                                 std::regex(res.string() + ": renamed ([0-9]+), refused 0, T s")))
        << lines.back();
    renamed = std::stoull(summary[1]);
    EXPECT_EQ(lines.size(), renamed + 1);
  }
  ASSERT_TRUE(volume.remount());
  const TreeState state = stateOf(res);
  EXPECT_THAT(state.temporaryNames, IsEmpty());
  EXPECT_EQ(state.contents, expectedContents());
  EXPECT_EQ(state.lowerCaseNames, renamed);  // what the report says is what happened
  EXPECT_LT(renamed, std::uint64_t(kEntries));
  EXPECT_THAT(treeListing(later), ElementsAre("Icon.PNG=later"));

  const CliRun rest = runCli({res.string()});
  EXPECT_EQ(rest.status, 0) << rest.err;
  const TreeState converted = stateOf(res);
  EXPECT_EQ(converted.lowerCaseNames, std::uint64_t(kEntries));
  EXPECT_EQ(converted.contents, expectedContents());
}

INSTANTIATE_TEST_SUITE_P(Points, Stop,
                         testing::Values(SignalCase{Volume::Disk, SIGINT, "SIGINT", false, 1},
                                         SignalCase{Volume::Disk, SIGTERM, "SIGTERM", true, 2},
                                         SignalCase{Volume::Disk, SIGHUP, "SIGHUP", false, 3},
                                         // Every rename goes through a temporary name here.
                                         SignalCase{Volume::Exfat, SIGINT, "SIGINT", true, 4},
                                         SignalCase{Volume::Exfat, SIGTERM, "SIGTERM", false, 5}),
                         [](const testing::TestParamInfo<SignalCase>& info) { return caseName(info); });

TEST(Stop, ASignalIgnoredWhenTheRunStartedStaysIgnored) {
  TempFolder temp;
  const fs::path res = temp / "Res";
  makeLargeTree(res);

  const CliRun run =
      runCli({"--verbose", res.string()}, {.signal = SIGHUP, .signalAfterOutput = 1, .ignoredSignal = SIGHUP});

  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.err, IsEmpty());
  EXPECT_EQ(stateOf(res).lowerCaseNames, std::uint64_t(kEntries));
}

// Signals sent by strace at the kernel's door, as the calls of a rename
// through a temporary name return: every one of them from the first step on
// (SIGHUP, SIGHUP, SIGTERM, ...) waits for the rename's end, and the run then
// stops as for the first.
TEST(Stop, SignalsBetweenTheTwoStepsWaitForTheSecondStep) {
  VolumeFolder volume(Volume::Exfat);
  if (!volume.skipReason().empty()) {
    RESCASE_SKIP_UNLESS_REQUIRED(volume.skipReason());
  }
  const fs::path res = volume.root() / "res", later = volume.root() / "Later";
  touch(res / "Icon.PNG", "icon");
  touch(later / "Later.PNG", "later");

  // On exFAT each step is a look-up (statx), then a plain rename. Without
  // the journal, whose look at the folder (statx too) would take the first
  // signal before the rename begins.
  const CliRun run =
      runCli({"--no-journal", res.string(), later.string()},
             {.runUnder = underStrace({"-e", "inject=statx:signal=SIGHUP", "-e", "inject=renameat:signal=SIGTERM"})});

  EXPECT_EQ(run.status, 128 + SIGHUP);
  EXPECT_THAT(linesOf(run.err), ElementsAre("rescase-cli: interrupted by SIGHUP; the rest was not converted"));
  ASSERT_TRUE(volume.remount());
  EXPECT_THAT(treeListing(volume.root()), ElementsAre("Later/", "Later/Later.PNG=later", "res/", "res/icon.png=icon"));
}

// A run that does not stop (stuck in a call, say) is ended at once by the
// third signal where no rename is unfinished.
TEST(Stop, TheThirdSignalOutsideARenameEndsTheRunAtOnce) {
  TempFolder temp;
  const fs::path res = temp / "Res";
  touch(res / "Values" / "Icon.PNG", "icon");

  // One signal at each opening of a listing, read of one and rename: the
  // third comes before the walk reaches its first rename.
  const CliRun run =
      runCli({res.string()}, {.runUnder = underStrace({"-e", "inject=openat,getdents64,renameat2:signal=SIGINT"})});

  EXPECT_NE(run.status, 128 + SIGINT) << "the run was not ended by the signal";
  EXPECT_THAT(treeListing(res), ElementsAre("Values/", "Values/Icon.PNG=icon"));
}

}  // namespace
}  // namespace rescase::test

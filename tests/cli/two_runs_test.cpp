// Two rescase-cli runs on one folder at the same time, interleaved at exact
// system calls: each run is held at the kernel's door where the test
// chooses, the other run (or another program) acts meanwhile, and the first
// goes on. Whatever the order, the entry ends under its lower-case name with
// its content and nothing beside it, and neither run reports a refusal or a
// temporary name left: a rename that the other one finished is nobody's
// fault, nor this run's work.

#include <sys/syscall.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "rename/temporary_name.h"
#include "tests/cli/run_cli.h"
#include "tests/support/system_call_gate.h"
#include "tests/support/temp_tree.h"
#include "tests/support/volumes.h"

namespace rescase::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
namespace fs = std::filesystem;

bool isTemporaryPath(const std::string& path) { return parseTemporaryName(path.substr(0, path.find('/'))).has_value(); }

// Before its first rename of the folder, once it has listed it.
const Gate kBeforeItActs{{SYS_renameat2, SYS_flock}, {}};
// Between the two steps of a rename through a temporary name: at the second.
const Gate kBetweenTheSteps{{SYS_renameat2}, isTemporaryPath};
// With the lower-case name reserved, at the look that checks the
// reservation: the first look at the name after the create that reserves it.
bool isLowerCaseName(const std::string& path) { return path == "icon.png"; }
const Gate kReservesIt{{SYS_openat}, isLowerCaseName, false};
const Gate kAtItsCheck{{SYS_statx}, isLowerCaseName};
// At its first removal of an entry: a reservation that it takes for one a
// killed run left, say, once it has looked.
const Gate kAtARemoval{{SYS_unlinkat}, {}};

enum class Step {
  StartFirst,
  StartSecond,
  PassFirst,   // lets the first run's held call in
  PassSecond,
  // Another program gives the entry under its temporary name its
  // lower-case name, as another run's recovery would.
  FinishItsRenameElsewhere,
};

struct Interleaving {
  const char* name;
  Volume volume;
  std::vector<Gate> firstGates, secondGates;
  std::vector<Step> steps;
};

void PrintTo(const Interleaving& c, std::ostream* out) { *out << c.name << " on " << volumeName(c.volume); }

// What a run said, and its exit status.
struct RunReport {
  int status;
  std::string out, err;
};

// The runs of one case: every gate opened before any run is waited for,
// however the test ends, since a run may wait for the other one's lock.
class Runs {
 public:
  explicit Runs(const fs::path& work) : work_(work) {}
  ~Runs() {
    for (auto& run : runs_)
      if (run) run->openGates();
  }

  // Starts the run `role` (0 the first, 1 the second), whatever the order.
  void start(std::size_t role, const fs::path& folder, std::vector<Gate> gates) {
    journalStateFolder();
    runs_.at(role) = std::make_unique<GatedProgram>(RESCASE_CLI, std::vector<std::string>{folder.string()},
                                                    std::move(gates), file(role, "out"), file(role, "err"));
  }

  GatedProgram& operator[](std::size_t role) { return *runs_.at(role); }

  void waitUntilStill() {
    for (auto& run : runs_)
      if (run) run->waitUntilStill();
  }

  // What each run said, in the order of their roles.
  std::vector<RunReport> finish() {
    for (auto& run : runs_)
      if (run) run->openGates();
    std::vector<RunReport> reports;
    for (std::size_t role = 0; role < runs_.size(); ++role)
      if (runs_[role])
        reports.push_back({runs_[role]->finish(), readFile(file(role, "out")), readFile(file(role, "err"))});
    return reports;
  }

 private:
  std::string file(std::size_t role, const char* stream) const {
    return (work_ / ("run" + std::to_string(role) + "." + stream)).string();
  }

  fs::path work_;
  std::array<std::unique_ptr<GatedProgram>, 2> runs_;
};

// The counts of a run's summary line: renamed, refused, recovered.
std::vector<int> countsOf(const std::string& out) {
  static const std::regex summary(R"(: renamed ([0-9]+), refused ([0-9]+)(, recovered ([0-9]+))?, )");
  std::smatch match;
  if (!std::regex_search(out, match, summary)) return {};
  return {std::stoi(match[1]), std::stoi(match[2]), match[4].matched ? std::stoi(match[4]) : 0};
}

class TwoRuns : public testing::TestWithParam<Interleaving> {};

TEST_P(TwoRuns, EndWithTheEntryUnderItsLowerCaseNameAndNeitherReportsWhatTheOtherFinished) {
  const Interleaving& c = GetParam();
  VolumeFolder volume(c.volume);
  if (!volume.skipReason().empty()) {
    RESCASE_SKIP_UNLESS_REQUIRED(volume.skipReason());
  }
  const fs::path res = volume.root() / "Res";
  touch(res / "Icon.PNG", "icon");
  TempFolder work;
  Runs runs(work.path());
  bool otherProgramFinished = false;

  for (const Step step : c.steps) {
    switch (step) {
      case Step::StartFirst: runs.start(0, res, c.firstGates); break;
      case Step::StartSecond: runs.start(1, res, c.secondGates); break;
      case Step::PassFirst: runs[0].pass(); break;
      case Step::PassSecond: runs[1].pass(); break;
      case Step::FinishItsRenameElsewhere: {
        const std::vector<std::string> names = treeListing(res);
        ASSERT_EQ(names.size(), 1u);
        const std::string parked = names[0].substr(0, names[0].find('='));
        ASSERT_TRUE(parseTemporaryName(parked)) << "not held between the steps: " << parked;
        fs::rename(res / parked, res / "icon.png");
        otherProgramFinished = true;
        break;
      }
    }
    runs.waitUntilStill();
  }
  const std::vector<RunReport> reports = runs.finish();

  int reported = 0;
  for (const RunReport& report : reports) {
    SCOPED_TRACE(report.out + report.err);
    EXPECT_EQ(report.status, 0);
    EXPECT_THAT(report.err, IsEmpty());
    const std::vector<int> counts = countsOf(report.out);
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[1], 0);
    reported += counts[0] + counts[2];
  }
  if (otherProgramFinished)
    EXPECT_EQ(reported, 0) << "a run counts what another program did";
  else
    EXPECT_GE(reported, 1) << "no run says that the entry was renamed";
  ASSERT_TRUE(volume.remount());
  EXPECT_THAT(treeListing(res), ElementsAre("icon.png=icon"));
}

using enum Step;

INSTANTIATE_TEST_SUITE_P(
    Interleavings, TwoRuns,
    testing::Values(
        // The second run finds the first one's temporary name and tries to
        // recover it while the first one is between its steps.
        Interleaving{"TemporaryNameMetBetweenTheSteps", Volume::Exfat, {kBetweenTheSteps}, {},
                     {StartFirst, StartSecond, PassFirst}},
        Interleaving{"RenameFinishedElsewhereBetweenTheSteps", Volume::Exfat, {kBetweenTheSteps}, {},
                     {StartFirst, FinishItsRenameElsewhere, PassFirst}},
        // The second run listed the entry before the first one renamed it:
        // where names ignore case, the name it listed leads to whatever has
        // the name now, the first run's reservation among them.
        Interleaving{"ListedNameMetTheOtherRunsReservation", Volume::Exfat, {kReservesIt, kAtItsCheck},
                     {kBeforeItActs, kBetweenTheSteps}, {StartSecond, StartFirst, PassSecond, PassFirst, PassSecond}},
        Interleaving{"ListedNameMetTheOtherRunsReservation", Volume::Ntfs, {kReservesIt, kAtItsCheck},
                     {kBeforeItActs, kBetweenTheSteps}, {StartSecond, StartFirst, PassSecond, PassFirst, PassSecond}},
        // The other run's reservation bears the mark of one that a killed
        // run left; removed, it must not be the entry by then.
        Interleaving{"ListedNameMetTheOtherRunsMarkedReservation", Volume::Exfat, {kReservesIt, kAtItsCheck},
                     {kBeforeItActs, kAtARemoval}, {StartSecond, StartFirst, PassSecond, PassFirst, PassSecond}},
        // Where the rename itself refuses to replace, the name listed is
        // gone once the other run renamed the entry.
        Interleaving{"ListedNameRenamedByTheOtherRun", Volume::Disk, {}, {kBeforeItActs},
                     {StartSecond, StartFirst, PassSecond}},
        Interleaving{"ListedNameRenamedByTheOtherRun", Volume::Tmpfs, {}, {kBeforeItActs},
                     {StartSecond, StartFirst, PassSecond}}),
    [](const testing::TestParamInfo<Interleaving>& info) {
      return std::string(info.param.name) + "_" + volumeName(info.param.volume);
    });

}  // namespace
}  // namespace rescase::test

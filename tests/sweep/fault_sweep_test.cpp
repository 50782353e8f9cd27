// The fault sweep: rescase-cli converts a fresh tree while strace makes one
// system call fail, at one of its uses or at every use from one on: each
// call the walk makes, with each error the kernel can answer it with, at
// each of its uses, also under a renameat2 that is missing. After every run
// the checks of sweep_checks.h must hold. On the disk, and on exFAT, where
// each case-only rename goes through a temporary name.
//
// Besides, runs beside a second program that squats the lower-case names
// while every rename is delayed: nothing of either may be lost.
//
// CI runs a fixed sample of the cases. RESCASE_FULL_SWEEP=1 runs every one,
// RESCASE_SWEEP_CASES='LABEL,LABEL...' only those (labels as a failure prints
// them), RESCASE_SWEEP_JOBS=N that many runs at a time (4). Each figure line
// gives the runs and how many of them lost, stranded, left unnamed (silent)
// or crashed. A case comes to the same verdict each time but for one
// thing: the program's temporary names are its own, and on ext4 where one
// lands in a listing that is still being read depends on its letters.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <system_error>
#include <thread>

#include "rename/lower_case.h"
#include "tests/cli/run_cli.h"
#include "tests/support/temp_tree.h"
#include "tests/support/volumes.h"
#include "tests/sweep/fault_injection.h"
#include "tests/sweep/sweep_checks.h"
#include "tests/sweep/sweep_tree.h"

namespace rescase::test {
namespace {

// The sample CI runs: this many cases of each call under each condition,
// drawn with a fixed seed.
constexpr std::size_t kSamplePerCall = 40;
constexpr std::uint32_t kSampleSeed = 20240611;
constexpr int kSecondsPerRun = 60;  // then the run is ended and counts as a crash
constexpr int kSquatterRuns = 4, kSquatterRunsFull = 50;  // under each of two conditions

struct SweepCase {
  std::optional<Injection> condition;
  std::optional<Injection> fault;  // none: the condition alone, or a run without faults
  // Beside a squatter (see Squatter), with every rename delayed by this many
  // microseconds on entry, when not 0; the number of the run in its label.
  int squatterRun = 0;

  std::string label() const {
    std::string text;
    for (const std::optional<Injection>& injection : {condition, fault})
      if (injection) text += (text.empty() ? "" : " ") + injection->label();
    if (squatterRun > 0) text += (text.empty() ? "" : " ") + ("squatter#" + std::to_string(squatterRun));
    return text.empty() ? "no-fault" : text;
  }
};

constexpr int kRenameDelay = 3000;  // µs: a second step a squatter has time to meet

// A second program, a shell, that creates the lower-case name of each entry
// of the tree with capitals, over and over, with an exclusive create (the
// shell's noclobber), until told to stop; each name it made goes to a log.
class Squatter {
 public:
  Squatter(const fs::path& root, const std::vector<TreeEntry>& tree, const fs::path& work)
      : stop_(work / "stop"), log_(work / "squatted") {
    fs::remove(stop_);
    fs::remove(log_);
    std::vector<std::string> arguments = {
        "/bin/sh", "-c",
        "cd \"$1\" || exit 1; stop=$2; log=$3; shift 3; set -C\n"
        "while [ ! -e \"$stop\" ]; do for n in \"$@\"; do\n"
        "  if { echo squat > \"$n\"; } 2>/dev/null; then echo \"$n\" >> \"$log\"; fi\n"
        "done; done",
        "squatter", root.native(), stop_.native(), log_.native()};
    for (const TreeEntry& entry : tree) {
      const fs::path path(entry.path);
      const std::string name = path.filename().native();
      if (!hasCapitals(name)) continue;
      arguments.push_back((path.parent_path() / lowerCaseForm(name)).native());
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int error = ::posix_spawn(&child_, "/bin/sh", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::system_error(error, std::generic_category(), "start the squatter");
  }

  // Stops it; the names it made, relative to the tree's root, once for each
  // time it made one (the folder it names may have been another by then).
  std::vector<std::string> stop() {
    writeFile(stop_, "");
    int status = 0;
    ::waitpid(child_, &status, 0);
    std::vector<std::string> made;
    std::ifstream log(log_);
    for (std::string line; std::getline(log, line);) made.push_back(line);
    return made;
  }

 private:
  fs::path stop_, log_;
  pid_t child_ = -1;
};

struct CaseResult {
  std::string label;
  Verdict verdict;
  std::string account;  // for a failed case: what it ran, said and left
  UseCounts startupUses, walkUses;
};

// A place for runs on the volume under test, and for their traces on the
// disk: one per run at a time.
class Workbench {
 public:
  explicit Workbench(Volume volume) : volume_(volume) {}
  const std::string& skipReason() const { return volume_.skipReason(); }

  CaseResult run(const std::vector<TreeEntry>& tree, const SweepCase& sweepCase, const UseCounts& startupUses) {
    const fs::path runFolder = volume_.root() / ("run-" + std::to_string(++runs_));
    buildTree(tree, runFolder / "Tree");
    RunRecord record;
    record.root = fs::canonical(runFolder / "Tree").native();
    record.fault = sweepCase.fault;
    record.condition = sweepCase.condition;
    const fs::path traceFile = traces_ / "trace";
    std::vector<std::string> launcher = {"/usr/bin/timeout", std::to_string(kSecondsPerRun)};
    std::vector<std::string> strace = straceCommand(traceFile, sweepCase.condition, sweepCase.fault, startupUses,
                                                    sweepCase.squatterRun > 0 ? kRenameDelay : 0);
    launcher.insert(launcher.end(), strace.begin(), strace.end());
    std::optional<Squatter> squatter;
    if (sweepCase.squatterRun > 0) squatter.emplace(record.root, tree, traces_.path());
    record.cli = runCli({"--no-journal", record.root}, {.workingFolder = traces_.path().string(), .runUnder = launcher});
    const std::vector<std::string> squatted = squatter ? squatter->stop() : std::vector<std::string>{};
    record.after = entriesBelow(record.root);
    record.trace = Trace::read(traceFile);

    // The squatter's files, each unchanged, where it made it or where the
    // folders above it went. A reservation of a folder's name that the
    // squatter wrote into is its own now: the walk leaves it so, and
    // reports its entry. The rest is judged as any run's.
    std::vector<std::string> squatterLost;
    std::set<std::string> squatterFolders;
    for (const std::string& name : squatted) {
      const auto found = std::find_if(record.after.begin(), record.after.end(), [&](const TreeEntry& entry) {
        return fs::path(entry.path).filename() == fs::path(name).filename() && entry.kind == TreeEntry::Kind::File &&
               entry.payload == "squat\n";
      });
      if (found == record.after.end()) {
        squatterLost.push_back("the squatter's " + name);
        continue;
      }
      squatterFolders.insert(fs::path(found->path).parent_path().native());
      record.after.erase(found);
    }
    std::erase_if(record.after, [&](const TreeEntry& entry) {
      if (entry.kind != TreeEntry::Kind::Folder || !squatterFolders.contains(entry.path)) return false;
      return std::none_of(record.after.begin(), record.after.end(), [&](const TreeEntry& inside) {
        return inside.path.starts_with(entry.path + "/");
      });
    });
    CaseResult result{sweepCase.label(), Judge(tree, record).verdict(), {}, {}, {}};
    result.verdict.lost.insert(result.verdict.lost.end(), squatterLost.begin(), squatterLost.end());
    std::tie(result.startupUses, result.walkUses) = record.trace.uses(record.root);
    if (!result.verdict.passed()) result.account = account(result, record, strace);
    // Whether what the checks missed is missing on the medium, or only in the
    // kernel's view of it (FUSE keeps an entry's attributes, its size too,
    // for a while): the tree as the volume, mounted again, gives it.
    if (!result.verdict.passed() && volume_.remount())
      result.account += "  tree after mounting the volume again:\n" + listing(entriesBelow(record.root));
    removeTree(runFolder);
    return result;
  }

 private:
  // A child that another thread forks holds this thread's open files for a
  // moment, until it closes all but its standard streams: FUSE keeps a file
  // removed meanwhile as .fuse_hidden..., which goes once the child closes it.
  static void removeTree(const fs::path& folder) {
    for (int attempt = 1;; ++attempt) {
      std::error_code error;
      fs::remove_all(folder, error);
      if (!error) return;
      if (attempt == 50) throw fs::filesystem_error("cannot remove the tree", folder, error);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  static std::string account(const CaseResult& result, const RunRecord& record, std::vector<std::string> strace) {
    std::string text = result.label + ":\n";
    for (const auto& [kind, findings] : result.verdict.findings())
      for (const std::string& finding : *findings) text += "  " + std::string(kind) + ": " + finding + "\n";
    if (result.verdict.notReached) text += "  not reached: no call answered with the injected error\n";
    if (record.fault) {
      const std::vector<const TracedCall*> faults = record.trace.injected(*record.fault);
      for (std::size_t i = 0; i < std::min<std::size_t>(faults.size(), 3); ++i)
        text += "  injected: " + faults[i]->call + " on " + printable(faults[i]->subject()) + " = " +
                faults[i]->result + "\n";
      if (faults.size() > 3) text += "  injected " + std::to_string(faults.size() - 3) + " more times\n";
    }
    strace[std::find(strace.begin(), strace.end(), "-o") - strace.begin() + 1] = "/tmp/rescase-sweep.trace";
    text += "  reproduce:";
    for (const std::string& word : strace) text += " " + shellWord(word);
    text += " " + std::string(RESCASE_CLI) + " --no-journal \"$R\"\n";
    text += "  exit status " + std::to_string(record.cli.status) + "\n  standard error:\n";
    for (const std::string& line : linesOf(record.cli.err)) text += "    " + printable(line) + "\n";
    text += "  standard output:\n";
    for (const std::string& line : linesOf(record.cli.out)) text += "    " + printable(line) + "\n";
    return text + "  tree after:\n" + listing(record.after);
  }

  VolumeFolder volume_;
  TempFolder traces_;
  unsigned runs_ = 0;
};

// Runs the cases on all the workbenches at once, each case on a fresh tree.
std::vector<CaseResult> runAll(std::vector<std::unique_ptr<Workbench>>& benches, const std::vector<TreeEntry>& tree,
                               const std::vector<SweepCase>& cases, const std::map<std::string, UseCounts>& startup) {
  std::vector<CaseResult> results(cases.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (const std::unique_ptr<Workbench>& bench : benches)
    workers.emplace_back([&, bench = bench.get()] {
      for (std::size_t i; (i = next++) < cases.size();) {
        const std::string condition = SweepCase{cases[i].condition, {}}.label();
        try {
          results[i] = bench->run(tree, cases[i], startup.contains(condition) ? startup.at(condition) : UseCounts{});
        } catch (const std::exception& fault) {
          results[i].label = cases[i].label();
          results[i].verdict.sweepError = fault.what();
          results[i].account = results[i].label + ": the sweep could not run the case: " + fault.what() + "\n";
        }
      }
    });
  for (std::thread& worker : workers) worker.join();
  return results;
}

// Every case: each swept call at each of its uses by the walk, and at every
// use from each one on, with each of its errors, under each condition where
// the call is made.
std::vector<std::vector<SweepCase>> casesByCall(const std::map<std::string, UseCounts>& walkUses) {
  std::vector<std::vector<SweepCase>> groups;
  for (const std::optional<Injection>& condition : runConditions()) {
    const UseCounts& uses = walkUses.at(SweepCase{condition, {}}.label());
    for (const SweptCall& call : sweptCalls()) {
      if (condition && (!call.inFallback || call.call == condition->call)) continue;
      std::vector<SweepCase> group;
      const int count = uses.contains(call.call) ? uses.at(call.call) : 0;
      for (int use = 1; use <= count; ++use)
        for (const std::string& error : call.errors)
          for (const bool onward : {false, true})
            group.push_back({condition, Injection{call.call, error, use, onward}});
      if (!group.empty()) groups.push_back(std::move(group));
    }
  }
  return groups;
}

// The same cases on every machine whose walk makes as many calls: a partial
// shuffle driven by the raw numbers of a seeded mt19937, whose sequence the
// standard fixes.
std::vector<SweepCase> sample(const std::vector<std::vector<SweepCase>>& groups) {
  std::mt19937 random(kSampleSeed);
  std::vector<SweepCase> chosen;
  for (std::vector<SweepCase> group : groups) {
    const std::size_t take = std::min(kSamplePerCall, group.size());
    for (std::size_t k = 0; k < take; ++k) std::swap(group[k], group[k + random() % (group.size() - k)]);
    chosen.insert(chosen.end(), group.begin(), group.begin() + std::ptrdiff_t(take));
  }
  return chosen;
}

std::vector<std::string> labelsAskedFor() {
  std::vector<std::string> labels;
  if (const char* asked = std::getenv("RESCASE_SWEEP_CASES"))
    for (std::string_view rest = asked; !rest.empty();) {
      const std::size_t comma = std::min(rest.find(','), rest.size());
      if (comma > 0) labels.emplace_back(rest.substr(0, comma));
      rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
  return labels;
}

int jobs() {
  const char* asked = std::getenv("RESCASE_SWEEP_JOBS");
  return asked ? std::max(1, std::atoi(asked)) : 4;
}

class FaultSweep : public testing::TestWithParam<Volume> {};

TEST_P(FaultSweep, LosesStrandsAndHidesNothingWhateverCallFails) {
  ASSERT_TRUE(runQuietly("strace -V")) << "strace is missing (Debian package strace)";
  const std::vector<TreeEntry> tree = GetParam() == Volume::Exfat ? exfatTree() : diskTree();
  std::vector<std::unique_ptr<Workbench>> benches;
  for (int i = 0; i < jobs(); ++i) {
    benches.push_back(std::make_unique<Workbench>(GetParam()));
    if (!benches.back()->skipReason().empty()) RESCASE_SKIP_UNLESS_REQUIRED(benches.back()->skipReason());
  }

  // First each condition alone: a case of its own, and the count of each
  // call before the walk and in it, that the cases' uses are counted from.
  std::vector<SweepCase> cases;
  for (const std::optional<Injection>& condition : runConditions()) cases.push_back({condition, {}});
  std::vector<CaseResult> results = runAll(benches, tree, cases, {});
  std::map<std::string, UseCounts> startupUses, walkUses;
  for (const CaseResult& result : results) {
    startupUses[result.label] = result.startupUses;
    walkUses[result.label] = result.walkUses;
  }
  ASSERT_GT(walkUses["no-fault"]["openat"], 0) << "strace traced no call of the walk: is ptrace allowed here?";

  const std::vector<std::vector<SweepCase>> groups = casesByCall(walkUses);
  std::vector<SweepCase> chosen;
  std::size_t allCases = 0;
  for (const std::vector<SweepCase>& group : groups) allCases += group.size();
  const std::vector<std::string> asked = labelsAskedFor();
  if (!asked.empty()) {
    for (const std::vector<SweepCase>& group : groups)
      for (const SweepCase& sweepCase : group)
        if (std::find(asked.begin(), asked.end(), sweepCase.label()) != asked.end()) chosen.push_back(sweepCase);
    std::erase_if(results,
                  [&](const CaseResult& r) { return std::find(asked.begin(), asked.end(), r.label) == asked.end(); });
  } else if (const char* full = std::getenv("RESCASE_FULL_SWEEP"); full && std::string_view(full) == "1") {
    for (const std::vector<SweepCase>& group : groups) chosen.insert(chosen.end(), group.begin(), group.end());
  } else {
    chosen = sample(groups);
  }
  // Beside a squatter, with every rename delayed: no injected fault, so
  // these are not counted among the cases by call. Asked for by label, any
  // of the full sweep's runs.
  const bool full = std::getenv("RESCASE_FULL_SWEEP") && std::string_view(std::getenv("RESCASE_FULL_SWEEP")) == "1";
  for (int run = 1; run <= (full || !asked.empty() ? kSquatterRunsFull : kSquatterRuns); ++run)
    for (const SweepCase& sweepCase : {SweepCase{std::nullopt, std::nullopt, run},
                                      SweepCase{Injection{"renameat2", "ENOSYS"}, std::nullopt, run}})
      if (asked.empty() || std::find(asked.begin(), asked.end(), sweepCase.label()) != asked.end())
        chosen.push_back(sweepCase);
  for (CaseResult& result : runAll(benches, tree, chosen, startupUses)) results.push_back(std::move(result));

  std::size_t lost = 0, stranded = 0, silent = 0, crashes = 0, notReached = 0, sweepErrors = 0;
  for (const CaseResult& result : results) {
    lost += !result.verdict.lost.empty();
    stranded += !result.verdict.stranded.empty();
    silent += !result.verdict.silent.empty();
    crashes += !result.verdict.crash.empty();
    notReached += result.verdict.notReached;
    sweepErrors += !result.verdict.sweepError.empty();
    if (!result.verdict.passed()) ADD_FAILURE() << result.account;
  }
  std::cout << "fault sweep on " << volumeName(GetParam()) << ": runs " << results.size() << " (of "
            << allCases + runConditions().size() << " cases), lost " << lost << ", stranded " << stranded << ", silent "
            << silent << ", crashes " << crashes << ", not reached " << notReached << ", not run " << sweepErrors
            << "\n";
  if (lost + stranded + silent + crashes + notReached + sweepErrors > 0)
    std::cout << "each case's tree, built in \"$R\"" << (GetParam() == Volume::Exfat ? " on an exFAT volume" : "")
              << " before its reproducing command:\n  " << buildScript(tree) << "\n";
}

INSTANTIATE_TEST_SUITE_P(Volumes, FaultSweep, testing::Values(Volume::Disk, Volume::Exfat),
                         [](const auto& info) { return volumeName(info.param); });

// The checks catch each kind of fault: a run without faults passes them, and
// fails them once its tree or its report is spoilt so.
struct Spoiling {
  const char* label;
  std::function<void(const fs::path& root, CliRun& run)> spoil;
  std::vector<std::string> Verdict::*caughtAs;  // nullptr: the run still passes
};

void PrintTo(const Spoiling& spoiling, std::ostream* out) { *out << spoiling.label; }

class SweepChecks : public testing::TestWithParam<Spoiling> {};

TEST_P(SweepChecks, FailARunWhoseTreeOrReportIsSpoilt) {
  TempFolder temp;
  const std::vector<TreeEntry> tree = diskTree();
  buildTree(tree, temp / "Tree");
  RunRecord record;
  record.root = fs::canonical(temp / "Tree").native();
  record.cli = runCli({"--no-journal", record.root});
  ASSERT_TRUE(Judge(tree, {record.root, record.cli, entriesBelow(record.root), {}, {}, {}}).verdict().passed());

  GetParam().spoil(record.root, record.cli);
  record.after = entriesBelow(record.root);
  const Verdict verdict = Judge(tree, record).verdict();

  const std::vector<std::string>* caught = GetParam().caughtAs ? &(verdict.*GetParam().caughtAs) : nullptr;
  for (const auto& [kind, findings] : verdict.findings())
    EXPECT_EQ(findings->empty(), findings != caught) << kind << ": " << testing::PrintToString(*findings);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SweepChecks,
    testing::Values(
        Spoiling{"Removed", [](const fs::path& root, CliRun&) { fs::remove(root / "lower/already.txt"); },
                 &Verdict::lost},
        Spoiling{"UnderTwoNames",
                 [](const fs::path& root, CliRun&) {
                   fs::create_hard_link(root / "lower/already.txt", root / "lower/again.txt");
                 },
                 &Verdict::lost},
        Spoiling{"UnderATemporaryName",
                 [](const fs::path& root, CliRun&) { fs::rename(root / "lower", root / ".rescase-1-lower"); },
                 &Verdict::stranded},
        Spoiling{"CapitalsUnnamed",
                 [](const fs::path& root, CliRun&) { fs::rename(root / "lower/mixed.txt", root / "lower/Mixed.Txt"); },
                 &Verdict::silent},
        Spoiling{"CapitalsInAFailedLevel",
                 [](const fs::path& root, CliRun& run) {
                   fs::rename(root / "lower/mixed.txt", root / "lower/Mixed.Txt");
                   run.err += "rescase-cli: " + root.native() + "/lower: Input/output error\n";
                 },
                 nullptr},
        Spoiling{"RefusalsUnwritten", [](const fs::path&, CliRun& run) { run.err.clear(); }, &Verdict::silent},
        Spoiling{"StatusZero", [](const fs::path&, CliRun& run) { run.status = 0; }, &Verdict::silent},
        Spoiling{"KilledBySignal", [](const fs::path&, CliRun& run) { run.status = -1; }, &Verdict::crash}),
    [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace rescase::test

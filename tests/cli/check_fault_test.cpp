// Faults of the system while rescase-cli checks a FOLDER argument, injected
// at the kernel's door by strace: each is one line with the system's words
// and exit status 2, never a crash, and the other folders are still
// converted.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/cli/run_cli.h"
#include "tests/cli/under_strace.h"
#include "tests/support/temp_tree.h"

namespace rescase::test {
namespace {

using testing::ElementsAre;
namespace fs = std::filesystem;

struct CheckFault {
  const char* label;
  std::string calls;  // the system calls counted, as strace names them
  std::string error;  // the errno the Nth of them fails with
  int nth;            // counted among those that reach `path`
  bool pathIsRoot;    // the calls on "/" (the root check), not on the FOLDER
  bool dryRun;
  std::string words;  // the system's words for `error`
};

void PrintTo(const CheckFault& fault, std::ostream* out) { *out << fault.label; }

class FolderCheck : public testing::TestWithParam<CheckFault> {};

TEST_P(FolderCheck, FailsWithTheSystemsWordsAndTheOtherFolderIsConverted) {
  const CheckFault& fault = GetParam();
  TempFolder temp;
  const fs::path res = fs::canonical(temp.path()) / "Res", good = fs::canonical(temp.path()) / "Good";
  touch(res / "Sub" / "Icon.PNG", "icon");
  touch(good / "Icon.PNG", "icon");
  std::vector<std::string> arguments = {res.string(), good.string()};
  if (fault.dryRun) arguments.insert(arguments.begin(), "--dry-run");

  // strace matches a path given to a call by its text, and the FOLDER's is
  // "Res/"; given so, it also matches calls on a descriptor of the folder,
  // whose path it finds as "Res", and says so in a line of its own.
  const CliRun run = runCli(
      arguments, {.runUnder = underStrace({"-P", fault.pathIsRoot ? "/" : res.string() + "/", "-e",
                                           "inject=" + fault.calls + ":error=" + fault.error + ":when=" +
                                               std::to_string(fault.nth)})});

  EXPECT_EQ(run.status, 2);
  std::vector<std::string> errLines = linesOf(run.err);
  std::erase_if(errLines, [](const std::string& line) { return line.starts_with(RESCASE_STRACE ": Requested path"); });
  EXPECT_THAT(errLines, ElementsAre("rescase-cli: " + res.string() + ": cannot be read: " + fault.words));
  EXPECT_THAT(linesOf(withoutTime(run.out)),
              testing::Contains(testing::EndsWith(good.string() + ": " + (fault.dryRun ? "would rename 1, would refuse 0"
                                                                                         : "renamed 1, refused 0") +
                                                  ", T s" + (fault.dryRun ? " (dry run)" : ""))));
  EXPECT_EQ(fs::exists(good / "icon.png"), !fault.dryRun);
  EXPECT_THAT(treeListing(res), ElementsAre("Sub/", "Sub/Icon.PNG=icon"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FolderCheck,
    testing::Values(
        // Opening the folder for its listing.
        CheckFault{"OpenFails", "openat", "EIO", 1, false, false, "Input/output error"},
        CheckFault{"OpenOnAStaleShare", "openat", "ESTALE", 1, false, false, "Stale file handle"},
        CheckFault{"OutOfDescriptors", "openat", "EMFILE", 1, false, false, "Too many open files"},
        // The two looks that tell whether the folder is the system's root.
        CheckFault{"FolderCannotBeExamined", "%%stat", "ESTALE", 1, false, false, "Stale file handle"},
        CheckFault{"RootCannotBeExamined", "%%stat", "EIO", 1, true, false, "Input/output error"},
        // A dry run reads the names of the folder in advance, from a second listing.
        CheckFault{"DryRunSecondOpenFails", "openat", "EIO", 2, false, true, "Input/output error"},
        CheckFault{"DryRunNamesCannotBeRead", "getdents64", "EIO", 1, false, true, "Input/output error"}),
    [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace rescase::test

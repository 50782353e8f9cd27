// Bad input to rescase-cli: one line that names the problem, exit status 2,
// nothing changed, and the other folders still converted.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/cli/run_cli.h"
#include "tests/support/temp_tree.h"

namespace rescase::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::StartsWith;
namespace fs = std::filesystem;

// A folder to convert beside the bad ones: a file, a folder that does not
// exist and one that its user cannot read.
class BadInput : public testing::Test {
 protected:
  BadInput() {
    touch(temp_ / "Good" / "Icon.PNG", "icon");
    touch(temp_ / "Notes.TXT", "a file");
    touch(temp_ / "Locked" / "Inner.PNG", "inner");
    // Write permission alone lets the owner neither list the folder nor reach what is in it. This
    // holds only for an unprivileged user, since root passes over permission bits.
    fs::permissions(temp_ / "Locked", fs::perms::owner_write);
    // Comes after the whole tree is built, as the program runs as another user than the one who
    // made it. A test that adds entries later has to call this again.
    handToUnprivileged(temp_.path());
  }

  // `{temp}` in an argument or the expected line stands for the temporary folder.
  std::string expand(std::string text) const {
    // The 6 is the length of "{temp}". The loop ends because the path put in does not contain that
    // text itself.
    for (std::size_t at; (at = text.find("{temp}")) != std::string::npos;) text.replace(at, 6, temp_.path().string());
    return text;
  }

  CliRun run(const std::vector<std::string>& arguments) const {
    std::vector<std::string> expanded;
    for (const std::string& argument : arguments) expanded.push_back(expand(argument));
    // Without an unprivileged user the Locked folder would be readable and its case would not
    // fail.
    return runCli(expanded, {.asUnprivileged = true});
  }

  bool goodConverted() const { return fs::exists(temp_ / "Good" / "icon.png"); }
  // Looks from the test's own process, which must be able to see into Locked although the program
  // cannot.
  bool badOnesUntouched() const {
    return readFile(temp_ / "Notes.TXT") == "a file" && fs::exists(temp_ / "Locked" / "Inner.PNG");
  }

  TempFolder temp_;
};

// One faulty command line and what must come of it; "{temp}" in the arguments and in the line is
// expanded when the test runs.
struct Problem {
  const char* label;
  std::vector<std::string> arguments;
  std::string line;  // on standard error
  // False for errors in the options, which stop the run before any folder is touched; true for a
  // bad FOLDER, which is passed over.
  bool otherFolderConverted;
};

// GoogleTest finds this by the type's namespace and shows the label in its messages instead of the
// raw bytes of the struct.
void PrintTo(const Problem& problem, std::ostream* out) { *out << problem.label; }

class BadArgument : public BadInput, public testing::WithParamInterface<Problem> {};

TEST_P(BadArgument, IsNamedInOneLineAndExitsWithTwo) {
  const Problem& problem = GetParam();

  const CliRun result = run(problem.arguments);

  // The status is 2 even when the other folder was converted without trouble.
  EXPECT_EQ(result.status, 2);
  EXPECT_THAT(linesOf(result.err), ElementsAre(expand(problem.line)));
  EXPECT_EQ(goodConverted(), problem.otherFolderConverted);
  EXPECT_TRUE(badOnesUntouched());
  if (problem.otherFolderConverted)
    EXPECT_THAT(withoutTime(result.out), expand("{temp}/Good: renamed 1, refused 0, T s\n"));
  else
    EXPECT_THAT(result.out, IsEmpty());
}

// Where the good folder stands matters. In UnknownOption it comes before the bad option and still
// must not be converted, so all arguments are read before any work starts. In the last three cases
// it comes after the bad folder, which shows that the run goes on. The labels become part of the
// test names, so they must be unique and free of spaces and dashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadArgument,
    testing::Values(
        Problem{"NoFolder", {"--verbose"}, "rescase-cli: no FOLDER given (see rescase-cli --help)", false},
        Problem{"UnknownOption",
                {"{temp}/Good", "--frobnicate"},
                "rescase-cli: unknown option --frobnicate (see rescase-cli --help)",
                false},
        Problem{"UnknownShortOptionInABundle",
                {"-nx", "{temp}/Good"},
                "rescase-cli: unknown option -x (see rescase-cli --help)",
                false},
        Problem{"ValueForAFlag", {"--dry-run=yes", "{temp}/Good"},
                "rescase-cli: option --dry-run takes no value (see rescase-cli --help)", false},
        Problem{"JournalWithoutFile", {"{temp}/Good", "--journal"},
                "rescase-cli: option --journal needs a FILE (see rescase-cli --help)", false},
        Problem{"QuietJson", {"-q", "--json", "{temp}/Good"},
                "rescase-cli: --quiet and --json contradict each other (see rescase-cli --help)", false},
        Problem{"UndoOfTwoJournals", {"--undo", "{temp}/a", "{temp}/b"},
                "rescase-cli: --undo takes one JOURNAL at most (see rescase-cli --help)", false},
        Problem{"MissingFolder", {"{temp}/Missing", "{temp}/Good"}, "rescase-cli: {temp}/Missing: no such folder", true},
        Problem{"File", {"{temp}/Notes.TXT", "{temp}/Good"}, "rescase-cli: {temp}/Notes.TXT: not a folder", true},
        Problem{"UnreadableFolder",
                {"{temp}/Locked", "{temp}/Good"},
                "rescase-cli: {temp}/Locked: cannot be read: Permission denied",
                true}),
    [](const auto& info) { return info.param.label; });

TEST_F(BadInput, TheSystemRootIsRefusedHoweverItIsSpelled) {
  // A dry run, so that a fault here cannot rename the system.
  for (const char* root : {"/", "//", "/./", " /tmp/.. ", "/.."}) {
    // The spellings cover repeated slashes, "." and "..", and blanks around the path; the parent
    // of the root is the root itself.
    const CliRun result = run({"--dry-run", root, "{temp}/Good"});
    EXPECT_EQ(result.status, 2) << root;
    // The message repeats the argument just as it was typed, blanks included.
    EXPECT_EQ(result.err, "rescase-cli: " + std::string(root) +
                              ": the root of the system: converting it would rename the operating system's own files\n");
    EXPECT_THAT(withoutTime(result.out),
                expand("{temp}/Good/Icon.PNG -> icon.png\n{temp}/Good: would rename 1, would refuse 0, T s (dry run)\n"));
  }
}

TEST_F(BadInput, HelpAndVersionPrintAndConvertNothing) {
  // In "-nh" the help option is the second of a bundle and still wins over the dry run.
  for (const char* option : {"--help", "-h", "-nh"}) {
    const CliRun help = run({"{temp}/Good", option});
    EXPECT_EQ(help.status, 0) << option;
    EXPECT_THAT(help.out, StartsWith("Usage: rescase-cli [OPTION]... FOLDER...\n")) << option;
  }
  for (const char* option : {"--version", "-V"}) {
    const CliRun version = run({option, "{temp}/Good"});
    EXPECT_EQ(version.status, 0) << option;
    EXPECT_THAT(version.out, MatchesRegex("rescase-cli [0-9]+\\.[0-9]+\\.[0-9]+\n")) << option;
  }
  // Not a Windows switch here: a folder of that name.
  EXPECT_EQ(run({"/?"}).err, "rescase-cli: /?: no such folder\n");

  // One check covers the runs above, since they share this test's folder; GoogleTest makes a new
  // one for each test.
  EXPECT_FALSE(goodConverted());
}

TEST_F(BadInput, AnArgumentAfterADoubleDashIsAFolderEvenWithADash) {
  touch(temp_ / "-Res" / "Icon.PNG", "icon");
  // The constructor handed the tree over before -Res existed.
  handToUnprivileged(temp_.path());

  // The folder must be given by its bare name for the dash to come first, so the program has to
  // start in the temporary folder. run() has no setting for that, hence the direct call.
  const CliRun result = runCli({"--", "-Res"}, {.asUnprivileged = true, .workingFolder = temp_.path().string()});

  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(fs::exists(temp_ / "-Res" / "icon.png"));
}

}  // namespace
}  // namespace rescase::test

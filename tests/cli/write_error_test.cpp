// Standard output or standard error that cannot be written: a report that
// the user never got is never a success, and a failed line on standard
// error does not silence the lines after it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/cli/large_tree.h"
#include "tests/cli/run_cli.h"
#include "tests/cli/under_strace.h"
#include "tests/support/temp_tree.h"

namespace rescase::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;
namespace fs = std::filesystem;

constexpr char kFull[] = "/dev/full";  // every write fails with ENOSPC
const std::string kWriteError = "rescase-cli: write error: No space left on device\n";

// Res has one rename and one name that the Android build rejects, which
// standard error alone tells.
class WriteError : public testing::Test {
 protected:
  WriteError() { touch(res_ / "Drawable" / "Icon-1.PNG", "icon"); }

  bool converted() const { return fs::exists(res_ / "drawable" / "icon-1.png"); }

  TempFolder temp_;
  const fs::path res_ = temp_ / "res";
};

struct WriteCase {
  const char* label;
  std::vector<std::string> arguments;  // "{res}" stands for the folder
  bool outFull, errFull;
  int status;
  std::string out, err;  // of the stream that still works; "{res}" as above
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.label; }

class FullStream : public WriteError, public testing::WithParamInterface<WriteCase> {
 protected:
  std::string expand(std::string text) const {
    for (std::size_t at; (at = text.find("{res}")) != std::string::npos;) text.replace(at, 5, res_.string());
    return text;
  }
};

TEST_P(FullStream, GivesTheExitStatusOfAReportNotReceived) {
  const WriteCase& c = GetParam();
  std::vector<std::string> arguments;
  for (const std::string& argument : c.arguments) arguments.push_back(expand(argument));

  const CliRun run = runCli(arguments, {.outFile = c.outFull ? kFull : "", .errFile = c.errFull ? kFull : ""});

  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(withoutTime(run.out), expand(c.out));
  EXPECT_EQ(run.err, expand(c.err));
  // Converting is not given up for a report that cannot be written.
  EXPECT_EQ(converted(), c.arguments.back() == "{res}");
}

const std::string kAndroidLine = "android: {res}/drawable/icon-1.png: '-' is not allowed in a resource name (only a-z, 0-9 and _)\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FullStream,
    testing::Values(
        WriteCase{"HelpToFullOutput", {"--help"}, true, false, 2, "", kWriteError},
        WriteCase{"VersionToFullOutput", {"--version"}, true, false, 2, "", kWriteError},
        WriteCase{"SummaryToFullOutput", {"{res}"}, true, false, 2, "", kAndroidLine + kWriteError},
        WriteCase{"JsonToFullOutput", {"--json", "{res}"}, true, false, 2, "", kAndroidLine + kWriteError},
        WriteCase{"AndroidLinesToFullError",
                  {"{res}"},
                  false,
                  true,
                  1,
                  "{res}: renamed 2, refused 0, android problems 1, T s\n",
                  ""},
        WriteCase{"BothFull", {"--verbose", "{res}"}, true, true, 2, "", ""}),
    [](const auto& info) { return info.param.label; });

TEST_F(WriteError, ALineAfterAFailedOneStillGoesToStandardError) {
  // Two repository folders: a skip line each, and no other reason for a
  // status other than 0. The first write of the run fails at the kernel.
  touch(temp_ / "Work" / "A" / ".git" / "HEAD", "ref: refs/heads/Main\n");
  touch(temp_ / "Work" / "B" / ".git" / "HEAD", "ref: refs/heads/Main\n");
  const std::string work = (temp_ / "Work").string();

  const CliRun run = runCli({work}, {.runUnder = underStrace({"-e", "trace=write", "-e", "inject=write:error=EIO:when=1"})});

  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(linesOf(run.err), ElementsAre(MatchesRegex("skipped: " + work + "/[AB]/\\.git: the repository's own "
                                                         "files are never renamed")));
  EXPECT_EQ(withoutTime(run.out), work + ": renamed 2, refused 0, T s\n");
}

TEST(ReaderGone, IsAWriteErrorAndTheWalkGoesOnToItsEnd) {
  // `rescase-cli --verbose Res | head -1`: head takes a line and goes, and
  // the renames listed after it, many times what the pipe and head's read
  // hold, meet a pipe that nobody reads.
  TempFolder temp;
  const fs::path res = temp / "Res";
  makeLargeTree(res);
  touch(res / "Kept.PNG", "capital");
  touch(res / "kept.png", "lower");

  const CliRun run = runCli({"--verbose", res.string()}, {.outReader = {"/usr/bin/head", "-1"}});

  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(linesOf(run.out), ElementsAre(HasSubstr(" -> ")));
  EXPECT_THAT(linesOf(run.err),
              ElementsAre(testing::StartsWith("refused: " + (res / "Kept.PNG").string() + " -> kept.png: "),
                          refusalAdvice(1), "rescase-cli: write error: Broken pipe"));
  const TreeState state = stateOf(res);
  EXPECT_EQ(state.lowerCaseNames, std::uint64_t(kEntries + 1));  // all but Kept.PNG
  EXPECT_EQ(state.contents.size(), std::size_t(kFolders * kFilesPerFolder + 2));
}

}  // namespace
}  // namespace rescase::test

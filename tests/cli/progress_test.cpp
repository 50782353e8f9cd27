// The progress line: shown on a terminal once a walk has run for half a
// second, cleared at the end, and never written when output is redirected.
// The walk is held up past half a second by output that nobody reads yet:
// the child waits in a write once the terminal's or the pipe's buffer is full.

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/cli/run_cli.h"
#include "tests/support/temp_tree.h"

namespace rescase::test {
namespace {

using namespace std::chrono_literals;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
namespace fs = std::filesystem;

constexpr auto kStall = 800ms;
constexpr std::string_view kEraseLine = "\r\x1b[K";

// Enough renames that their lines fill any terminal's or pipe's buffer.
void makeWideFolder(const fs::path& res) {
  fs::create_directories(res);
  for (int i = 0; i < 5000; ++i) touch(res / ("Picture_" + std::to_string(i) + ".PNG"), "");
}

struct TerminalRun {
  int status = -1;
  std::string output;  // standard output and standard error, as the terminal got them
};

// Runs rescase-cli on a raw pseudo-terminal (no line-end translation), which
// is left unread for `stall` at first.
TerminalRun runOnTerminal(std::vector<std::string> arguments, std::chrono::milliseconds stall) {
  journalStateFolder();
  std::vector<char*> argv = argumentVector(RESCASE_CLI, arguments);
  termios raw{};
  ::cfmakeraw(&raw);
  int terminal = -1;
  const pid_t child = ::forkpty(&terminal, nullptr, &raw, nullptr);
  if (child < 0) throw std::runtime_error("forkpty failed");
  if (child == 0) {
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  std::this_thread::sleep_for(stall);
  TerminalRun run;
  char buffer[65536];
  // Once the child has exited and its side is closed, read() fails with EIO.
  for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR);)
    if (got > 0) run.output.append(buffer, std::size_t(got));
  ::close(terminal);
  int waitStatus = 0;
  ::waitpid(child, &waitStatus, 0);
  if (WIFEXITED(waitStatus)) run.status = WEXITSTATUS(waitStatus);
  return run;
}

TEST(Progress, ShowsOnATerminalDuringALongWalkAndIsClearedAtTheEnd) {
  TempFolder temp;
  const fs::path res = temp / "Res";
  makeWideFolder(res);

  const TerminalRun run = runOnTerminal({"--verbose", res.string()}, kStall);

  EXPECT_EQ(run.status, 0);
  const std::size_t last = run.output.rfind(" entries listed, ");
  ASSERT_NE(last, std::string::npos) << "no progress line";
  // After the last progress line: its erasure, then lines of the run's own.
  const std::string after = run.output.substr(last);
  const std::size_t erased = after.find(kEraseLine);
  ASSERT_NE(erased, std::string::npos);
  EXPECT_THAT(withoutTime(after.substr(erased + kEraseLine.size())),
              EndsWith(res.string() + ": renamed 5000, refused 0, T s\n"));
  EXPECT_THAT(after.substr(0, erased), Not(HasSubstr("\n")));
}

TEST(Progress, IsNeverWrittenWhenStandardErrorIsRedirected) {
  TempFolder temp;
  const fs::path res = temp / "Res";
  makeWideFolder(res);

  const CliRun run = runCli({"--verbose", res.string()}, {.stallOutput = kStall});

  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.err, Not(HasSubstr("entries listed")));
  EXPECT_THAT(run.err + run.out, Not(HasSubstr("\x1b[K")));
}

}  // namespace
}  // namespace rescase::test

#pragma once
// Runs the built rescase-cli as a child process and collects what it says.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "tests/cli/cli_output.h"
#include "tests/support/tree_on_disk.h"

namespace rescase::test {

struct ChildSetup {
  int maxOpenFiles = 0;         // RLIMIT_NOFILE of the child, when not 0
  bool asUnprivileged = false;  // run as "nobody" when the tests run as root
  // How long the child's output stays unread at first: once the pipe is full
  // the child waits in its next write, as it would behind a slow terminal.
  std::chrono::milliseconds stallOutput{0};
  std::string workingFolder{};  // the child's, when not empty
  // Files that take the child's standard output or error in place of a pipe
  // (/dev/full, say), when not empty; the run's text of that stream stays empty.
  std::string outFile{}, errFile{};
  // A program and its arguments that the child runs rescase-cli under, such
  // as strace; the program by its full path.
  std::vector<std::string> runUnder{};
  // A signal for the child, when not 0: sent once `signalAfterOutput` bytes
  // of its standard output were read and, with the rest unread, `signalDelay`
  // has passed. A child whose output is larger by more than its block and a
  // full pipe cannot end before the signal comes.
  int signal = 0;
  std::size_t signalAfterOutput = 0;
  std::chrono::microseconds signalDelay{0};
  // The signal waits, besides, until the child is blocked writing its
  // standard output: between two entries, whatever the machine's speed.
  bool signalWhenBlockedOnOutput = false;
  int ignoredSignal = 0;  // one the child starts with ignored, as under nohup, when not 0
  // A program and its arguments that reads the child's standard output from
  // a pipe in place of the test, as in `rescase-cli | head -1`, the program
  // by its full path; the run's out is then what that program wrote. The
  // child starts with SIGPIPE at its default, as a shell starts it.
  std::vector<std::string> outReader{};
};

inline constexpr uid_t kNobody = 65534;

// The argument vector for execv: pointers into `arguments`, null-terminated.
inline std::vector<char*> argumentVector(const std::string& program, std::vector<std::string>& arguments) {
  arguments.insert(arguments.begin(), program);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return argv;
}

// The program the child runs. As "nobody" it may have no way into the build
// tree (a clone below /root, say), so it runs a copy in a folder that every
// user can reach.
inline std::string programFor(const ChildSetup& setup) {
  if (!setup.asUnprivileged || ::geteuid() != 0) return RESCASE_CLI;
  namespace fs = std::filesystem;
  static const struct ReachableCopy {
    TempFolder folder;
    fs::path program = folder / "rescase-cli";
    ReachableCopy() {
      fs::permissions(folder.path(), fs::perms(0755));
      fs::copy_file(RESCASE_CLI, program);
      fs::permissions(program, fs::perms(0755));
    }
  } copy;
  return copy.program.string();
}

// Puts the file on the descriptor `target`, in a forked child.
inline void redirectTo(const std::string& file, int target) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::dup2(fd, target) < 0) ::_exit(127);
}

// The state folder that the children of this test process write their
// journals to, never the user's own: a scratch folder that every user may
// write to (the children may run as "nobody"), set as XDG_STATE_HOME here
// so that children started any way inherit it.
inline const std::string& journalStateFolder() {
  static const struct StateFolder {
    TempFolder folder;
    StateFolder() {
      std::filesystem::permissions(folder.path(), std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
      ::setenv("XDG_STATE_HOME", folder.path().c_str(), 1);
    }
  } state;
  return state.folder.path().native();
}


// Waits, for a minute at most, until `child` sits in a write(2) to its
// standard output, as /proc tells: the system call's number, then its first
// argument, the descriptor.
inline void waitUntilBlockedOnOutput(pid_t child) {
  const std::string blocked = std::to_string(SYS_write) + " 0x1 ";
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < end) {
    std::ifstream syscall("/proc/" + std::to_string(child) + "/syscall");
    std::string line;
    if (std::getline(syscall, line) && line.starts_with(blocked)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("the child never blocked on its standard output");
}

inline CliRun runCli(std::vector<std::string> arguments, ChildSetup setup = {}) {
  journalStateFolder();
  const std::string program = programFor(setup);
  if (!setup.runUnder.empty()) {
    arguments.insert(arguments.begin(), program);
    arguments.insert(arguments.begin(), setup.runUnder.begin() + 1, setup.runUnder.end());
  }
  std::vector<char*> argv = argumentVector(setup.runUnder.empty() ? program : setup.runUnder.front(), arguments);
  int outPipe[2], errPipe[2];
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  // One page: so little written but unread that the signal's point is close
  // to what was read.
  if (setup.signal != 0 && ::fcntl(outPipe[0], F_SETPIPE_SZ, 4096) < 0) throw std::runtime_error("F_SETPIPE_SZ failed");
  pid_t reader = -1;
  if (!setup.outReader.empty()) {
    int readerPipe[2];
    if (::pipe(readerPipe) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> readerArguments(setup.outReader.begin() + 1, setup.outReader.end());
    std::vector<char*> readerArgv = argumentVector(setup.outReader.front(), readerArguments);
    reader = ::fork();
    if (reader < 0) throw std::runtime_error("fork failed");
    if (reader == 0) {
      ::dup2(outPipe[0], STDIN_FILENO);
      ::dup2(readerPipe[1], STDOUT_FILENO);
      ::close_range(3, ~0U, 0);
      ::execv(readerArgv[0], readerArgv.data());
      ::_exit(127);
    }
    // The reader holds the only read end: when it goes, the child's writes
    // meet a pipe without one.
    ::close(outPipe[0]);
    ::close(readerPipe[1]);
    outPipe[0] = readerPipe[0];
  }
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Only async-signal-safe calls between fork and exec.
    ::dup2(outPipe[1], STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    if (!setup.outFile.empty()) redirectTo(setup.outFile, STDOUT_FILENO);
    if (!setup.errFile.empty()) redirectTo(setup.errFile, STDERR_FILENO);
    // Only the standard streams: the files and pipes that other threads of
    // the test have open must not live on in the program (a pipe would not
    // see its end, a file on FUSE would be kept as .fuse_hidden).
    ::close_range(3, ~0U, 0);
    if (!setup.outReader.empty()) ::signal(SIGPIPE, SIG_DFL);
    if (setup.ignoredSignal != 0) ::signal(setup.ignoredSignal, SIG_IGN);
    if (!setup.workingFolder.empty() && ::chdir(setup.workingFolder.c_str()) != 0) ::_exit(127);
    if (setup.maxOpenFiles > 0) {
      const rlimit limit{rlim_t(setup.maxOpenFiles), rlim_t(setup.maxOpenFiles)};
      ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (setup.asUnprivileged && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(127);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  std::this_thread::sleep_for(setup.stallOutput);
  bool signalDue = setup.signal != 0;
  CliRun run;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    if (signalDue && run.out.size() >= setup.signalAfterOutput) {
      std::this_thread::sleep_for(setup.signalDelay);
      if (setup.signalWhenBlockedOnOutput) waitUntilBlockedOnOutput(child);
      ::kill(child, setup.signal);
      signalDue = false;
    }
    if (::poll(fds, 2, -1) < 0) throw std::runtime_error("poll failed");
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, std::size_t(got));
      } else if (got < 0 && errno == EINTR) {
        continue;
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int waitStatus = 0;
  if (reader > 0) ::waitpid(reader, &waitStatus, 0);
  ::waitpid(child, &waitStatus, 0);
  if (WIFEXITED(waitStatus)) run.status = WEXITSTATUS(waitStatus);
  return run;
}

// Gives the tree to the user that ChildSetup::asUnprivileged runs the child as.
inline void handToUnprivileged(const std::filesystem::path& root) {
  if (::geteuid() != 0) return;
  if (::chown(root.c_str(), kNobody, kNobody) != 0) throw std::runtime_error("chown failed");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (::lchown(entry.path().c_str(), kNobody, kNobody) != 0) throw std::runtime_error("chown failed");
}

}  // namespace rescase::test

#pragma once
// Runs the built rescase-cli as a child process and collects what it says.

#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "cli_output.h"
#include "tree_on_disk.h"

namespace rescase::test {

struct ChildSetup {
  int maxOpenFiles = 0;         // RLIMIT_NOFILE of the child, when not 0
  bool asUnprivileged = false;  // run as "nobody" when the tests run as root
  // How long the child's output stays unread at first: once the pipe is full
  // the child waits in its next write, as it would behind a slow terminal.
  std::chrono::milliseconds stallOutput{0};
  std::string workingFolder{};  // the child's, when not empty
  // A command that the program and its arguments are appended to (a tracer,
  // say), its first word a path, when not empty.
  std::vector<std::string> launcher{};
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

inline CliRun runCli(std::vector<std::string> arguments, ChildSetup setup = {}) {
  std::string program = programFor(setup);
  if (!setup.launcher.empty()) {
    arguments.insert(arguments.begin(), program);
    arguments.insert(arguments.begin(), setup.launcher.begin() + 1, setup.launcher.end());
    program = setup.launcher.front();
  }
  std::vector<char*> argv = argumentVector(program, arguments);
  int outPipe[2], errPipe[2];
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Only async-signal-safe calls between fork and exec.
    ::dup2(outPipe[1], STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    // Only the standard streams: the files and pipes that other threads of
    // the test have open must not live on in the program (a pipe would not
    // see its end, a file on FUSE would be kept as .fuse_hidden).
    ::close_range(3, ~0U, 0);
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
  CliRun run;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 2;
  while (open > 0) {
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

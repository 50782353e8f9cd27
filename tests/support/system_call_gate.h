#pragma once
// Runs a program whose chosen system calls wait at the kernel's door until
// the test lets them in: a seccomp filter hands each of those calls to the
// test (SECCOMP_RET_USER_NOTIF) before the kernel runs it. So a test holds a
// process at an exact point of its work, lets another one act meanwhile,
// and goes on, with no timing involved: two runs of a program interleaved
// as the test chooses.

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/seccomp.h"

namespace rescase::test {

// A point to hold the program at: the first call, after the previous gate,
// of one of `calls` whose second argument, read as a path, `path` accepts
// (any call of them where `path` is empty). One that does not `hold` only
// marks the point from which the next gate is looked for.
struct Gate {
  std::vector<long> calls;
  std::function<bool(const std::string&)> path;
  bool hold = true;
};

class GatedProgram {
 public:
  // Starts `program` with `arguments`, its standard output and error into
  // the files `out` and `err`, held at each of `gates` in turn.
  GatedProgram(const std::string& program, std::vector<std::string> arguments, std::vector<Gate> gates,
               const std::string& out, const std::string& err)
      : gates_(std::move(gates)) {
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const Gate& gate : gates_)
      for (long call : gate.calls) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, std::uint32_t(call), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
      }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog prog{static_cast<unsigned short>(filter.size()), filter.data()};
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) throw std::runtime_error("socketpair");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      // Only async-signal-safe calls between fork and exec.
      const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (outFd < 0 || errFd < 0 || ::dup2(outFd, STDOUT_FILENO) < 0 || ::dup2(errFd, STDERR_FILENO) < 0) ::_exit(127);
      if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) ::_exit(127);
      const int listener = int(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &prog));
      if (listener < 0 || !sendDescriptor(channel[1], listener)) ::_exit(127);
      ::close(listener);
      ::close_range(3, ~0U, 0);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(channel[1]);
    listener_ = receiveDescriptor(channel[0]);
    ::close(channel[0]);
    if (listener_ < 0) throw std::runtime_error("the child could not put itself under the gate");
    server_ = std::thread([this] { serve(); });
  }
  GatedProgram(const GatedProgram&) = delete;
  GatedProgram& operator=(const GatedProgram&) = delete;
  ~GatedProgram() {
    if (server_.joinable()) finish();
  }

  pid_t pid() const { return pid_; }

  // Waits, a minute at most, until the program is held at a gate, waits for
  // a lock that a live process holds, or has ended: until it can do
  // nothing more by itself.
  void waitUntilStill() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < end) {
      {
        const std::lock_guard lock(mutex_);
        if (held_ || ended_) return;
      }
      if (waitsForALock()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    throw std::runtime_error("the program neither reached a gate, nor waited, nor ended");
  }

  // Lets the call it is held at in, if it is held.
  void pass() {
    const std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }

  // Lets the held call in, and every later one at once.
  void openGates() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    held_ = false;
    changed_.notify_all();
  }

  // Opens every gate and waits for the end: the exit status, -1 for none.
  // A program waiting for another gated one's lock ends only once that one
  // has its gates open too.
  int finish() {
    openGates();
    int waitStatus = 0;
    while (::waitpid(pid_, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    server_.join();
    ::close(listener_);
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  }

 private:
  // One byte, and room for the one descriptor that SCM_RIGHTS carries.
  struct DescriptorMessage {
    char byte = 0;
    iovec data{&byte, 1};
    alignas(cmsghdr) char room[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    DescriptorMessage() {
      message.msg_iov = &data;
      message.msg_iovlen = 1;
      message.msg_control = room;
      message.msg_controllen = sizeof room;
    }
    DescriptorMessage(const DescriptorMessage&) = delete;
    DescriptorMessage& operator=(const DescriptorMessage&) = delete;
  };

  static bool sendDescriptor(int socket, int fd) {
    DescriptorMessage sent;
    cmsghdr* header = CMSG_FIRSTHDR(&sent.message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    return ::sendmsg(socket, &sent.message, 0) == 1;
  }

  static int receiveDescriptor(int socket) {
    DescriptorMessage received;
    if (::recvmsg(socket, &received.message, MSG_CMSG_CLOEXEC) != 1) return -1;
    const cmsghdr* header = CMSG_FIRSTHDR(&received.message);
    if (header == nullptr || header->cmsg_type != SCM_RIGHTS) return -1;
    int fd;
    std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
    return fd;
  }

  // The text at `address` in the program's memory, up to its NUL.
  std::string pathAt(std::uint64_t address) const {
    std::string path;
    std::ifstream memory("/proc/" + std::to_string(pid_) + "/mem", std::ios::binary);
    memory.seekg(std::streamoff(address));
    for (char c; path.size() < 4096 && memory.get(c) && c != '\0';) path += c;
    return path;
  }

  bool matches(const Gate& gate, const seccomp_data& call) const {
    bool named = false;
    for (long number : gate.calls) named = named || call.nr == number;
    return named && (!gate.path || gate.path(pathAt(call.args[1])));
  }

  // Answers every call that the filter hands over: at once, or once the
  // test lets it in where it meets the next gate; until the program ends.
  void serve() {
    for (;;) {
      pollfd ask{listener_, POLLIN, 0};
      if (::poll(&ask, 1, -1) < 0 && errno != EINTR) break;
      if (!(ask.revents & POLLIN)) {
        if (ask.revents & (POLLHUP | POLLERR)) break;
        continue;
      }
      seccomp_notif call{};
      if (::ioctl(listener_, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) continue;  // its caller is gone
      {
        std::unique_lock lock(mutex_);
        if (!open_ && next_ < gates_.size() && matches(gates_[next_], call.data) && gates_[next_++].hold) {
          held_ = true;
          changed_.notify_all();
          changed_.wait(lock, [&] { return !held_; });
        }
      }
      seccomp_notif_resp answer{};
      answer.id = call.id;
      answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
      ::ioctl(listener_, SECCOMP_IOCTL_NOTIF_SEND, &answer);
    }
    const std::lock_guard lock(mutex_);
    ended_ = true;
  }

  // Whether /proc/locks lists the program as blocked behind a lock: a line
  // "N: -> FLOCK ... PID ...". Only the kernel takes it off, when the lock
  // is given to it.
  bool waitsForALock() const {
    std::ifstream locks("/proc/locks");
    const std::string pid = " " + std::to_string(pid_) + " ";
    for (std::string line; std::getline(locks, line);)
      if (line.find(" -> ") != std::string::npos && line.find(pid) != std::string::npos) return true;
    return false;
  }

  std::vector<Gate> gates_;
  pid_t pid_ = -1;
  int listener_ = -1;
  std::thread server_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;
  bool held_ = false, open_ = false, ended_ = false;
};

}  // namespace rescase::test

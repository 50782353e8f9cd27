#pragma once
// Runs a test's code in a forked child in which the kernel itself answers
// chosen system calls with an errno, as an old kernel or a sandbox's seccomp
// profile does: the code under test meets the error below the C library,
// where a program there meets it. Programs that the child starts inherit
// the filter.

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rescase::test {

// A system call (its __NR_ number) and the errno the kernel answers it with.
struct RefusedCall {
  long number;
  int error;
};

#if defined(__x86_64__)
inline constexpr std::uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
inline constexpr std::uint32_t kAuditArch = AUDIT_ARCH_I386;
#elif defined(__aarch64__)
inline constexpr std::uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#else
#error "seccomp.h knows no audit architecture for this target"
#endif

// Puts this process, for good, under a filter that answers each of `calls`
// with its errno and lets every other call through. System call numbers
// differ between ABIs, so a call of another one (i386 on x86_64) kills the
// process rather than pass unchecked.
inline bool refuseCalls(const std::vector<RefusedCall>& calls) {
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (const RefusedCall& call : calls) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, std::uint32_t(call.number), 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (std::uint32_t(call.error) & SECCOMP_RET_DATA)));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

// What the child came to: its exit status (128 + the signal's number when a
// signal ended it) and the text its body returned, or why there is none.
struct ChildReport {
  int status = -1;
  std::string text;
};

// Runs `body` in a forked child under the filter and hands back the text it
// returns. The child exits with 0 after its body, 2 when the filter cannot
// be installed, 3 when the body throws; it never returns into the test
// framework, so its body reports in its text and the test checks in the
// parent.
inline ChildReport runWithCallsRefused(const std::vector<RefusedCall>& calls,
                                       const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe2(channel, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::close(channel[0]);
    std::string text;
    int status = 0;
    if (!refuseCalls(calls)) {
      text = "cannot install the seccomp filter: " + std::to_string(errno);
      status = 2;
    } else {
      try {
        text = body();
      } catch (const std::exception& fault) {
        text = std::string("exception: ") + fault.what();
        status = 3;
      }
    }
    for (std::size_t sent = 0; sent < text.size();) {
      const ssize_t wrote = ::write(channel[1], text.data() + sent, text.size() - sent);
      if (wrote <= 0 && errno != EINTR) break;
      if (wrote > 0) sent += std::size_t(wrote);
    }
    ::_exit(status);
  }
  ::close(channel[1]);
  ChildReport report;
  char buffer[4096];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0)
      report.text.append(buffer, std::size_t(got));
    else if (errno != EINTR)
      break;
  }
  ::close(channel[0]);
  int waitStatus = 0;
  while (::waitpid(child, &waitStatus, 0) < 0 && errno == EINTR) {
  }
  report.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
  return report;
}

}  // namespace rescase::test

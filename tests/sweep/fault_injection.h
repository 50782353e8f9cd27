#pragma once
// Faults at the kernel's door: rescase-cli run under strace, which makes one
// system call fail at one of its uses or at every use from there on, and
// what strace's trace of the run says about the calls.

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rescase::test {

namespace fs = std::filesystem;

// `call` answers `error` at its `use`-th use by the walk, and with `onward`
// at every later use too (a volume that has gone bad or read-only); use 0
// means at every use, a condition of the whole run (an old kernel, say).
struct Injection {
  std::string call;
  std::string error;
  int use = 0;
  bool onward = false;

  std::string label() const {
    return call + "=" + error + "@" + (use > 0 ? std::to_string(use) + (onward ? "+" : "") : "every");
  }
};

// A call the sweep fails, with each error that the kernel or a file system
// can really answer it with there. `inFallback`: the layer makes it only
// where renameat2 is missing, so it is swept under that condition too.
struct SweptCall {
  std::string call;
  std::vector<std::string> errors;
  bool inFallback = false;
};

// The calls of the walk and of its report (`strace -f -c rescase-cli` lists
// them): glibc reaches stat, fstat and fstatat through newfstatat; statx is
// listed for a C library or a layer that moves to it. A call that the walk
// does not make gets no cases.
inline const std::vector<SweptCall>& sweptCalls() {
  static const std::vector<SweptCall> calls = {
      // Opening a folder: permissions and security modules, a link that
      // replaced the folder (O_NOFOLLOW), limits, network and FUSE volumes;
      // creating a reservation: the name held, the volume full.
      {"openat",
       {"EACCES", "EPERM", "EIO", "ELOOP", "EMFILE", "ENFILE", "ENOMEM", "ENOENT", "ENOTDIR", "EINTR", "ESTALE",
        "EEXIST", "ENOSPC", "EDQUOT", "EROFS"}},
      // The reservation of a folder's name, where the rename cannot refuse
      // to replace.
      {"mkdirat", {"EEXIST", "EACCES", "EPERM", "EROFS", "ENOSPC", "EDQUOT", "EMLINK", "EIO", "ENOENT"}, true},
      // Marking a reservation with its time (futimens, or utimensat for a
      // folder): a volume that refuses to set times, or fails.
      {"utimensat", {"EPERM", "EACCES", "EROFS", "EIO", "ENOSPC"}, true},
      // Reading a listing: a damaged or removed folder, network volumes.
      {"getdents64", {"EIO", "ENOMEM", "ENOENT", "ESTALE", "EINTR"}},
      {"newfstatat", {"EACCES", "EIO", "ELOOP", "ENOENT", "ENOTDIR", "ENOMEM", "ESTALE"}, true},
      {"statx", {"EACCES", "EIO", "ENOENT", "ENOTDIR", "ENOMEM"}, true},
      // RENAME_NOREPLACE: EEXIST also for a case-only rename on a volume that
      // ignores case; EXDEV from overlayfs for folders; ENOSPC and EDQUOT
      // when the folder must grow; ENAMETOOLONG for a long temporary name.
      {"renameat2",
       {"EEXIST", "EACCES", "EPERM", "EROFS", "EBUSY", "EXDEV", "ENOSPC", "EDQUOT", "EIO", "ENOMEM", "ENAMETOOLONG",
        "ENOENT", "ESTALE", "EINTR", "ENOSYS", "EOPNOTSUPP"}},
      {"renameat", {"EACCES", "EPERM", "EROFS", "EBUSY", "EXDEV", "ENOSPC", "EIO", "ENOENT", "ENOTEMPTY"}, true},
      // No hard links on the volume or for folders (EPERM), too many links.
      {"linkat",
       {"EEXIST", "EPERM", "EMLINK", "EXDEV", "ENOSPC", "EDQUOT", "EIO", "EACCES", "EROFS", "ENOENT", "ENAMETOOLONG"},
       true},
      {"unlinkat", {"EACCES", "EPERM", "EBUSY", "EIO", "EROFS", "ENOENT", "ENOMEM", "ESTALE"}, true},
      // The report: a full disk or quota behind a redirection, a
      // non-blocking descriptor, a file size limit, a pipe whose reader
      // went away.
      {"write", {"EIO", "ENOSPC", "EDQUOT", "EFBIG", "EAGAIN", "EPIPE"}},
  };
  return calls;
}

// The conditions a whole run may be under: none, and a renameat2 that the
// kernel does not have (before 3.15, or a seccomp filter that does not know
// it) or that the volume cannot do with RENAME_NOREPLACE.
inline const std::vector<std::optional<Injection>>& runConditions() {
  static const std::vector<std::optional<Injection>> conditions = {std::nullopt, Injection{"renameat2", "ENOSYS"},
                                                                   Injection{"renameat2", "EOPNOTSUPP"}};
  return conditions;
}

// How often each call was made before the walk's first call: the dynamic
// loader's and the C library's own uses, which strace counts too.
using UseCounts = std::map<std::string, int>;

// strace's command line: the trace goes to `traceFile` with every string in
// hexadecimal and each descriptor's path, so that any name can be read back.
// `renameDelay`: every renameat and renameat2 delayed by that many
// microseconds on entry. strace keeps one injection of a call, the last one
// given, so the delay of a call that an injection fails goes into that
// injection: in one of its own, it would stand in for the failure.
inline std::vector<std::string> straceCommand(const fs::path& traceFile, const std::optional<Injection>& condition,
                                              const std::optional<Injection>& fault, const UseCounts& startupUses,
                                              int renameDelay = 0) {
  std::string traced;
  for (const SweptCall& call : sweptCalls()) traced += (traced.empty() ? "" : ",") + call.call;
  std::vector<std::string> command = {
      "strace", "-f", "-qq", "-y", "-xx", "-s", "4096", "-o", traceFile.string(), "-e", "trace=" + traced};
  std::vector<std::string> undelayed;
  if (renameDelay > 0) undelayed = {"renameat", "renameat2"};
  const std::string delay = ":delay_enter=" + std::to_string(renameDelay);
  for (const std::optional<Injection>& injection : {condition, fault}) {
    if (!injection) continue;
    std::string spec = "inject=" + injection->call + ":error=" + injection->error;
    if (injection->use > 0) {
      const auto startup = startupUses.find(injection->call);
      spec += ":when=" + std::to_string((startup == startupUses.end() ? 0 : startup->second) + injection->use) +
              (injection->onward ? "+" : "");
    }
    // At the injection's uses only, where it has `when`.
    if (std::erase(undelayed, injection->call) > 0) spec += delay;
    command.insert(command.end(), {"-e", spec});
  }
  for (const std::string& call : undelayed) command.insert(command.end(), {"-e", "inject=" + call + delay});
  return command;
}

// One line of the trace: a call, its descriptor's path, its string
// arguments decoded, and its result.
struct TracedCall {
  std::string call;
  int fd = -1;         // the first argument when it is a descriptor
  bool atCwd = false;  // the first argument is AT_FDCWD
  std::string fdPath;  // that descriptor's path, as -y shows it
  std::vector<std::string> strings;
  std::string result;

  bool injected() const { return result.find("(INJECTED)") != std::string::npos; }
  bool succeeded() const { return result == "0"; }

  // The path the call is about: the folder a listing reads, or the entry
  // named relative to a folder descriptor or the working folder.
  std::string subject() const {
    const bool named = call != "getdents64" && call != "write" && !strings.empty() && !strings.front().empty();
    if (!named) return fdPath;
    return atCwd ? strings.front() : fdPath + "/" + strings.front();
  }
};

// strace -xx writes every byte of a string as \xNN.
inline std::string decodeHex(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "\\x" && i + 4 <= text.size()) {
      bytes += char(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

// A line `PID call(arguments) = result`, or nothing for the lines about
// signals and exits. Read by hand: a regular expression over a long line
// recurses too deep in libstdc++.
inline std::optional<TracedCall> parseCallLine(std::string_view line) {
  // strace pads the process number with spaces to a width of its own.
  const std::size_t pid = line.find_first_not_of("0123456789");
  if (pid > 0 && pid != std::string_view::npos && line[pid] == ' ')
    line.remove_prefix(std::min(line.find_first_not_of(' ', pid), line.size()));
  const std::size_t open = line.find('(');
  const std::size_t close = line.rfind(") = ");
  if (open == std::string_view::npos || close == std::string_view::npos || close < open || open == 0 ||
      line.substr(0, open).find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string_view::npos)
    return std::nullopt;
  TracedCall call;
  call.call = line.substr(0, open);
  std::string_view arguments = line.substr(open + 1, close - open - 1);
  call.result = line.substr(close + 4);
  if (arguments.starts_with("AT_FDCWD")) {
    call.atCwd = true;
  } else if (const std::size_t digits = arguments.find_first_not_of("0123456789"); digits > 0) {
    call.fd = std::stoi(std::string(arguments.substr(0, digits)));
    if (digits < arguments.size() && arguments[digits] == '<')
      call.fdPath = decodeHex(arguments.substr(digits + 1, arguments.find('>', digits) - digits - 1));
  }
  // -xx leaves no quote inside a string.
  for (std::size_t from = arguments.find('"'); from != std::string_view::npos;) {
    const std::size_t to = arguments.find('"', from + 1);
    if (to == std::string_view::npos) break;
    call.strings.push_back(decodeHex(arguments.substr(from + 1, to - from - 1)));
    from = arguments.find('"', to + 1);
  }
  return call;
}

struct Trace {
  std::vector<TracedCall> calls;
  std::string killedBy;  // strace's "+++ killed by SIG... +++" line, if any

  static Trace read(const fs::path& file) {
    Trace trace;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      if (line.find("+++ killed by") != std::string::npos) trace.killedBy = line;
      if (std::optional<TracedCall> call = parseCallLine(line)) trace.calls.push_back(std::move(*call));
    }
    return trace;
  }

  // The calls that answered with the injected fault.
  std::vector<const TracedCall*> injected(const Injection& fault) const {
    std::vector<const TracedCall*> found;
    for (const TracedCall& call : calls)
      if (call.call == fault.call && call.injected() && call.result.find(" " + fault.error + " ") != std::string::npos)
        found.push_back(&call);
    return found;
  }

  // Each call's uses before the first call about `root` (the check of the
  // FOLDER argument), and from there on.
  std::pair<UseCounts, UseCounts> uses(const std::string& root) const {
    UseCounts before, walk;
    bool walking = false;
    for (const TracedCall& call : calls) {
      walking =
          walking || call.fdPath.starts_with(root) || (!call.strings.empty() && call.strings.front().starts_with(root));
      ++(walking ? walk : before)[call.call];
    }
    return {before, walk};
  }

  // The name that each temporary name was given to: renames and hard links
  // onto a name that starts with ".rescase-".
  std::map<std::string, std::string> temporaryNames() const {
    std::map<std::string, std::string> names;
    for (const TracedCall& call : calls)
      if ((call.call == "renameat2" || call.call == "renameat" || call.call == "linkat") && call.succeeded() &&
          call.strings.size() >= 2 && call.strings[1].starts_with(".rescase-"))
        names[call.strings[1]] = call.strings[0];
    return names;
  }
};

}  // namespace rescase::test

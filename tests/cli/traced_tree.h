#pragma once
// Trees that rescase-cli converts under strace, on real volumes, and what
// strace's log of the run says of the renames it asked for.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "rename/lower_case.h"
#include "tests/cli/run_cli.h"
#include "tests/support/temp_tree.h"
#include "tests/support/volumes.h"

namespace rescase::test {

// Files by path below a tree's root, "/"-separated, with their contents.
// Every name is unique, so that a rename in a system-call log names its
// entry.
using Files = std::vector<std::pair<std::string, std::string>>;

inline void makeTree(const std::filesystem::path& root, const Files& files) {
  for (const auto& [path, content] : files) touch(root / path, content);
}

// What treeListing shows once every name has its lower-case form, but the
// file named `odd`, which is named `oddBecomes`.
inline std::vector<std::string> listingAfter(const Files& files, const std::string& odd = {},
                                             const std::string& oddBecomes = {}) {
  std::set<std::string> lines;
  for (const auto& [path, content] : files) {
    std::string relative;
    std::stringstream components(path);
    for (std::string name; std::getline(components, name, '/');) {
      const bool isFile = relative.size() + name.size() == path.size();
      relative += isFile && name == odd ? oddBecomes : lowerCaseForm(name);
      if (isFile) lines.insert(relative + "=" + content);
      else lines.insert((relative += '/'));
    }
  }
  return {lines.begin(), lines.end()};
}

// strace's full path, found on PATH; empty where there is none.
inline std::string stracePath() {
  std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
  for (std::string folder; std::getline(path, folder, ':');)
    if (std::filesystem::exists(std::filesystem::path(folder) / "strace"))
      return (std::filesystem::path(folder) / "strace").string();
  return {};
}

struct RenameCall {
  std::string from, to;
};

// The calls to `call` (renameat2, or renameat: a rename onto a reservation)
// of a strace log written with -s large enough for whole names.
inline std::vector<RenameCall> renameCalls(const std::filesystem::path& log, const std::string& call = "renameat2") {
  const std::regex pattern(call + R"re(\(\d+, "([^"]*)", \d+, "([^"]*)")re");
  std::vector<RenameCall> calls;
  std::stringstream lines(readFile(log));
  std::smatch match;
  for (std::string line; std::getline(lines, line);)
    if (std::regex_search(line, match, pattern)) calls.push_back({match[1], match[2]});
  return calls;
}

inline bool isTemporary(const std::string& name) { return name.starts_with(".rescase-"); }

// Each test on a fresh volume of one kind, each tree in a folder of its own
// there; skipped with the reason where there is no such volume or no strace.
class TracedOnVolume : public testing::Test {
 protected:
  void mount(Volume volume) {
    strace_ = stracePath();
    if (strace_.empty()) {
      RESCASE_SKIP_UNLESS_REQUIRED("no strace on PATH (Debian package strace)");
    }
    volume_ = std::make_unique<VolumeFolder>(volume);
    if (!volume_->skipReason().empty()) {
      RESCASE_SKIP_UNLESS_REQUIRED(volume_->skipReason());
    }
  }

  std::filesystem::path freshTree(const std::string& folder, const Files& files) {
    const std::filesystem::path root = volume_->root() / folder;
    makeTree(root, files);
    return root;
  }

  // rescase-cli on `tree`, or with `arguments`, under strace with
  // `options`. LeakSanitizer, in the asan build, stops a program that is
  // traced.
  CliRun runTraced(const std::filesystem::path& tree, std::vector<std::string> options) {
    return runTraced(std::vector<std::string>{tree.string()}, std::move(options));
  }
  CliRun runTraced(std::vector<std::string> arguments, std::vector<std::string> options) {
    std::vector<std::string> command = {strace_, "-f", "-qq", "-E", "ASAN_OPTIONS=detect_leaks=0"};
    command.insert(command.end(), options.begin(), options.end());
    return runCli(std::move(arguments), {.runUnder = command});
  }

  bool remount() { return volume_->remount(); }

  // What the medium holds, not the kernel's caches.
  std::vector<std::string> listingFromMedium(const std::filesystem::path& tree) {
    EXPECT_TRUE(remount());
    return treeListing(tree);
  }

  TempFolder work_;  // for logs, off the volume

 private:
  std::string strace_;
  std::unique_ptr<VolumeFolder> volume_;
};

}  // namespace rescase::test

// The walk beside a second real process that squats the lower-case names
// while they are being given: it creates them (an exclusive create, mkdir),
// renames its own entries and deletes some, throughout the walk. Nothing of
// either program may be lost or replaced, and every entry of the walk ends
// under its lower-case name, its old name with a line, or a name that a line
// gives. On the disk, where the rename refuses to replace by itself, and on
// FUSE exFAT and NTFS through ntfs-3g, where it cannot be asked to and the
// layer renames onto a reservation. Rounds: RESCASE_CONCURRENCY_ROUNDS
// (default 3), each with a seed of its own.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "rename/lower_case.h"
#include "rename/walk.h"
#include "tests/support/recording_listener.h"
#include "tests/support/temp_tree.h"
#include "tests/support/volumes.h"

namespace rescase {
namespace {

using test::RecordingListener;
using test::Volume;
using test::volumeName;
namespace fs = std::filesystem;

constexpr int kFiles = 120, kFolders = 12;

std::string fileName(int i) { return "File" + std::to_string(i) + ".PNG"; }
std::string folderName(int i) { return "Folder" + std::to_string(i); }
std::string walkContent(const std::string& name) { return "walk's " + name; }

void makeTree(const fs::path& root) {
  for (int i = 0; i < kFiles; ++i) test::touch(root / fileName(i), walkContent(fileName(i)));
  for (int i = 0; i < kFolders; ++i) {
    const std::string inner = "Inner" + std::to_string(i) + ".TXT";
    test::touch(root / folderName(i) / inner, walkContent(inner));
  }
}

// The second program, in a forked child: until `stop` is readable it takes
// the walk's lower-case names where it can, renames its own entries to names
// of its own and deletes some; then writes, one line each, "name\tcontent"
// of every entry it holds ("name/" for a folder, which it keeps empty) to
// `report`, and ends.
[[noreturn]] void squat(const fs::path& root, std::uint32_t seed, int stop, int report) {
  std::mt19937 random(seed);
  std::map<std::string, std::string> held;
  std::vector<std::string> names;  // of `held`, to pick from
  auto forget = [&](std::size_t at) {
    held.erase(names[at]);
    names[at] = names.back();
    names.pop_back();
  };
  for (int step = 0;; ++step) {
    pollfd ask{stop, POLLIN, 0};
    if (::poll(&ask, 1, 0) > 0) break;
    const unsigned what = random() % 8;
    if (what < 5) {
      // The name the walk is about to give, or gives now.
      const int i = int(random() % (kFiles + kFolders));
      const bool folder = i >= kFiles;
      const std::string name = lowerCaseForm(folder ? folderName(i - kFiles) : fileName(i));
      const fs::path path = root / name;
      if (folder) {
        if (::mkdir(path.c_str(), 0755) != 0) continue;
        held[name + "/"] = "";
        names.push_back(name + "/");
      } else {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) continue;
        const std::string content = "squatter's " + std::to_string(step);
        if (::write(fd, content.data(), content.size()) != ssize_t(content.size())) ::_exit(2);
        ::close(fd);
        held[name] = content;
        names.push_back(name);
      }
    } else if (names.empty()) {
      continue;
    } else if (const std::size_t at = random() % names.size(); what < 7) {
      // To a name of its own: no walk ever gives a name with "zz-" and a dash.
      const bool folder = names[at].back() == '/';
      const std::string to = "zz-moved-" + std::to_string(step) + (folder ? "/" : "");
      const std::string from = folder ? names[at].substr(0, names[at].size() - 1) : names[at];
      if (::rename((root / from).c_str(), (root / (folder ? to.substr(0, to.size() - 1) : to)).c_str()) != 0)
        ::_exit(3);
      const std::string content = held[names[at]];
      forget(at);
      held[to] = content;
      names.push_back(to);
    } else {
      const bool folder = names[at].back() == '/';
      const fs::path path = root / (folder ? names[at].substr(0, names[at].size() - 1) : names[at]);
      if ((folder ? ::rmdir(path.c_str()) : ::unlink(path.c_str())) != 0) ::_exit(4);
      forget(at);
    }
  }
  std::string lines;
  for (const auto& [name, content] : held) lines += name + "\t" + content + "\n";
  if (::write(report, lines.data(), lines.size()) != ssize_t(lines.size())) ::_exit(5);
  ::_exit(0);
}

// A squatter in a child process of its own, started before the walk and
// stopped after it.
class Squatter {
 public:
  Squatter(const fs::path& root, std::uint32_t seed) {
    int stop[2], report[2];
    if (::pipe2(stop, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    child_ = ::fork();
    if (child_ < 0) throw std::runtime_error("fork");
    if (child_ == 0) {
      ::close(stop[1]);
      ::close(report[0]);
      squat(root, seed, stop[0], report[1]);
    }
    ::close(stop[0]);
    ::close(report[1]);
    stop_ = stop[1];
    report_ = report[0];
  }

  // What it holds at the end, "name/" for a folder; its exit status.
  std::map<std::string, std::string> stop(int& status) {
    ::close(stop_);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(report_, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(got));
    ::close(report_);
    ::waitpid(child_, &status, 0);
    std::map<std::string, std::string> held;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) held[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
    return held;
  }

 private:
  pid_t child_;
  int stop_, report_;
};

int rounds() {
  const char* asked = std::getenv("RESCASE_CONCURRENCY_ROUNDS");
  return asked ? std::atoi(asked) : 3;
}

using Concurrency = test::OnEachVolume;

TEST_P(Concurrency, NothingOfEitherProgramIsLostAndEveryEntryEndsWhereTheReportSays) {
  int squatted = 0;
  for (int round = 0; round < rounds(); ++round) {
    const std::uint32_t seed = 1000u + std::uint32_t(round);
    SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
    const fs::path tree = root() / ("round" + std::to_string(round));
    makeTree(tree);
    RecordingListener listener;

    Squatter squatter(tree, seed);
    LowerCaseFolderTree(tree.string(), listener);
    int status = -1;
    const std::map<std::string, std::string> held = squatter.stop(status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the squatter failed: " << status;

    // Every entry of either program once, with its content; nothing else.
    std::map<std::string, std::string> expectedSquatter(held), walkEntries;
    std::vector<std::string> unexpected;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree)) {
      const std::string relative = test::utf8Text(entry.path().lexically_relative(tree));
      const std::string name = entry.path().filename().string();
      if (entry.is_directory()) {
        if (expectedSquatter.erase(relative + "/") == 1) continue;
        if (!fs::is_empty(entry.path())) continue;  // a folder of the walk's: its inner file is counted
        unexpected.push_back(relative + "/ (empty)");
        continue;
      }
      const std::string content = test::readFile(entry.path());
      if (const auto it = expectedSquatter.find(relative); it != expectedSquatter.end() && it->second == content) {
        expectedSquatter.erase(it);
      } else if (content.starts_with("walk's ")) {
        if (!walkEntries.emplace(content, relative).second) unexpected.push_back(relative + " (twice)");
      } else {
        unexpected.push_back(relative + "=" + content);
      }
    }
    EXPECT_THAT(unexpected, testing::IsEmpty());
    EXPECT_THAT(expectedSquatter, testing::IsEmpty()) << "lost or replaced: the squatter's";
    EXPECT_EQ(walkEntries.size(), std::size_t(kFiles + kFolders)) << "lost: the walk's";

    // Where an entry of the walk is not under its lower-case name, a line
    // names it: by its old name, or by the name it was left under.
    auto namedByALine = [&](const std::string& oldName, const std::string& name) {
      return std::any_of(listener.refusals.begin(), listener.refusals.end(), [&](const Refusal& refusal) {
        return refusal.path.ends_with("/" + oldName) || refusal.detail.ends_with("/" + name);
      });
    };
    for (const auto& [content, relative] : walkEntries) {
      const std::string oldName = content.substr(std::string("walk's ").size());
      const std::size_t slash = relative.find('/');
      std::vector<std::pair<std::string, std::string>> names;  // old, now
      if (slash != std::string::npos)
        names.emplace_back(folderName(std::stoi(oldName.substr(std::string("Inner").size()))), relative.substr(0, slash));
      names.emplace_back(oldName, relative.substr(slash + 1));
      for (const auto& [old, now] : names) {
        if (now == lowerCaseForm(old)) continue;
        ++squatted;
        EXPECT_TRUE(namedByALine(old, now)) << relative << ": " << old << " is named by no line";
      }
    }
  }
  std::printf("%s: %d rounds, %d entries of the walk kept from their lower-case names by the squatter\n",
              volumeName(GetParam()).c_str(), rounds(), squatted);
}

INSTANTIATE_TEST_SUITE_P(Volumes, Concurrency, testing::Values(Volume::Disk, Volume::Exfat, Volume::Ntfs),
                         [](const auto& info) { return volumeName(info.param); });

}  // namespace
}  // namespace rescase

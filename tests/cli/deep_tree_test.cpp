// A tree far deeper than a path that one call could name: built, checked and
// removed one level at a time through openat, as the walk goes down it.

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/temp_tree.h"

namespace rescase::test {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

constexpr int kDepth = 100'000;

// Closes a descriptor when it goes.
struct Descriptor {
  int fd;
  explicit Descriptor(int opened) : fd(opened) {
    if (fd < 0) throw std::runtime_error("openat failed");
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { ::close(fd); }
  void reopen(const char* name) {
    const int next = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (next < 0) throw std::runtime_error(std::string("openat failed: ") + name);
    ::close(fd);
    fd = next;
  }
};

// The names in the folder that `fd` has open, "." and ".." left out.
std::vector<std::string> namesIn(int fd) {
  DIR* dir = ::fdopendir(::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) throw std::runtime_error("fdopendir failed");
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir))
    if (std::string name = entry->d_name; name != "." && name != "..") names.push_back(name);
  ::closedir(dir);
  return names;
}

// `depth` folders named "Level", each in the one before, below `root`, and
// a file Deep.PNG in the last.
void makeChain(const fs::path& root, int depth) {
  Descriptor at(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (int level = 0; level < depth; ++level) {
    if (::mkdirat(at.fd, "Level", 0755) != 0) throw std::runtime_error("mkdirat failed");
    at.reopen("Level");
  }
  const int file = ::openat(at.fd, "Deep.PNG", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (file < 0) throw std::runtime_error("creating the deepest file failed");
  ::close(file);
}

// The names on the way down from `root`: each level's one name, the file's
// last.
std::vector<std::string> chainNames(const fs::path& root) {
  std::vector<std::string> path;
  Descriptor at(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (;;) {
    const std::vector<std::string> names = namesIn(at.fd);
    if (names.size() != 1) throw std::runtime_error("a level of the chain holds " + std::to_string(names.size()));
    path.push_back(names.front());
    struct stat status;
    if (::fstatat(at.fd, names.front().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode))
      return path;
    at.reopen(names.front().c_str());
  }
}

// Removes the chain that `path` names below `root` from the bottom up,
// which a removal by paths cannot: they pass the limit of a path.
void removeChain(const fs::path& root, const std::vector<std::string>& path) {
  Descriptor at(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (std::size_t level = 0; level + 1 < path.size(); ++level) at.reopen(path[level].c_str());
  ::unlinkat(at.fd, path.back().c_str(), 0);
  for (std::size_t level = path.size() - 1; level-- > 0;) {
    at.reopen("..");
    ::unlinkat(at.fd, path[level].c_str(), AT_REMOVEDIR);
  }
}

// A scratch folder on tmpfs where there is one: a disk that discards what
// it frees takes a minute to remove a hundred thousand folders.
fs::path scratchBase() {
  const fs::path memory = "/dev/shm";
  return fs::is_directory(memory) ? memory : fs::temp_directory_path();
}

// How many names on the way down are in lower case, from the top.
std::size_t lowerCaseLevels(const std::vector<std::string>& path) {
  std::size_t levels = 0;
  while (levels < path.size() - 1 && path[levels] == "level") ++levels;
  return levels;
}

// The walk held its levels on the machine's stack once: at 14,000 levels
// that ran out (10,000 under AddressSanitizer), and memory grew with the
// square of the depth. The undo named each record's folder by its whole
// path once, which the system refuses past some 700 levels here.
TEST(DeepTree, IsConvertedAndUndoneWhereThereAreDescriptorsForEveryLevel) {
  constexpr int kConverted = 16'000;
  // One listing per level: more descriptors than a user may usually have.
  if (rlimit limit{}; ::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_max < rlim_t(kConverted + 100)) {
    limit.rlim_cur = limit.rlim_max = kConverted + 100;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
      RESCASE_SKIP_UNLESS_REQUIRED("a limit of " + std::to_string(kConverted + 100) + " descriptors");
  }
  TempFolder temp(scratchBase());
  const fs::path res = temp / "Res";
  fs::create_directory(res);
  makeChain(res, kConverted);

  const std::string journal = (temp / "run.journal").string();

  const CliRun run = runCli({"--journal", journal, res.string()}, {.maxOpenFiles = kConverted + 100});

  EXPECT_EQ(run.status, 0) << run.err.substr(0, 200);
  EXPECT_THAT(run.err, IsEmpty());
  EXPECT_THAT(withoutTime(run.out), HasSubstr("renamed " + std::to_string(kConverted + 1) + ", refused 0, T s\n"));
  const std::vector<std::string> path = chainNames(res);
  EXPECT_EQ(lowerCaseLevels(path), std::size_t(kConverted));
  EXPECT_EQ(path.back(), "deep.png");

  const CliRun undo = runCli({"--undo", "--no-journal", journal}, {.maxOpenFiles = kConverted + 100});

  EXPECT_EQ(undo.status, 0) << undo.err.substr(0, 200);
  EXPECT_THAT(undo.err, IsEmpty());
  EXPECT_EQ(withoutTime(undo.out), journal + ": renamed " + std::to_string(kConverted + 1) + ", refused 0, T s\n");
  const std::vector<std::string> undone = chainNames(res);
  EXPECT_EQ(std::count(undone.begin(), undone.end(), "Level"), kConverted);
  EXPECT_EQ(undone.back(), "Deep.PNG");
  removeChain(res, undone);
}

TEST(DeepTree, IsReportedWhereDescriptorsRunOut) {
  // The level that cannot be opened is a failed level with the system's
  // words; the levels above it are converted, the one that failed too,
  // nothing below it.
  TempFolder temp(scratchBase());
  const fs::path res = temp / "Res";
  fs::create_directory(res);
  makeChain(res, kDepth);

  const CliRun run = runCli({res.string()}, {.maxOpenFiles = 1000});

  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> path = chainNames(res);
  const std::size_t converted = lowerCaseLevels(path);
  EXPECT_GT(converted, 900u);
  EXPECT_LT(converted, 1000u);
  std::string failed = res.string();
  for (std::size_t level = 0; level < converted; ++level) failed += "/Level";
  EXPECT_THAT(linesOf(run.err), ElementsAre(testing::AllOf(StartsWith("rescase-cli: " + failed + ": "),
                                                           EndsWith(": Too many open files"))));
  EXPECT_THAT(withoutTime(run.out),
              HasSubstr("renamed " + std::to_string(converted) + ", refused 0, unreadable folders 1, T s\n"));
  EXPECT_EQ(path.back(), "Deep.PNG");
  removeChain(res, path);
}

}  // namespace
}  // namespace rescase::test

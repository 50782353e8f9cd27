// One walk over a random tree of mixed case, collisions, links and names
// that are not UTF-8: nothing is lost, and every entry either has its
// lower-case name or is reported.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "rename/lower_case.h"
#include "rename/walk.h"
#include "tests/support/recording_listener.h"
#include "tests/support/temp_tree.h"

namespace rescase {
namespace {

using test::RecordingListener;
using test::TempFolder;
using test::touch;
namespace fs = std::filesystem;

// Links in the tree lead out of it, into `bait`: a folder beside the tree,
// full of capitals, that a walk which followed a link would rename.
class RandomTree {
 public:
  RandomTree(unsigned seed, fs::path bait) : random_(seed), bait_(std::move(bait)) {}

  // Fills `folder` to about `entries` entries; returns how many it made.
  int fill(const fs::path& folder, int entries, int depth) {
    int made = 0;
    while (made < entries) {
      const std::string name = randomName();
      const fs::path path = folder / name;
      if (fs::exists(fs::symlink_status(path))) continue;
      const int kind = pick(10);
      if (kind < 2 && depth < 5) {
        fs::create_directory(path);
        ++made;
        made += fill(path, std::min(entries - made, 1 + pick(60)), depth + 1);
      } else if (kind == 2) {
        fs::create_directory_symlink(pick(2) ? bait_ : bait_ / "Inner", path);
        ++made;
      } else {
        touch(path, "content " + std::to_string(++files_));
        ++made;
        if (pick(4) == 0 && !fs::exists(folder / lowerCaseForm(name))) {  // a collision waiting to happen
          touch(folder / lowerCaseForm(name), "content " + std::to_string(++files_));
          ++made;
        }
      }
    }
    return made;
  }

 private:
  int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

  std::string randomName() {
    static const std::vector<std::string> pieces = {"Drawable", "HDPI", "icon", "Big", "值", "图片A", "Ä", "_", "-",
                                                    ".PNG", ".xml", "X", "y", " ", "\xD7\xCA\xD4\xB4" /* GBK */};
    std::string name = pick(8) == 0 ? "." : "";
    for (int i = 0, n = 1 + pick(4); i < n; ++i) name += pieces[pick(int(pieces.size()))];
    return name == "." || name == ".." ? name + "X" : name;
  }

  std::mt19937 random_;
  fs::path bait_;
  int files_ = 0;
};

struct TreeCensus {
  std::size_t entries = 0;
  std::multiset<std::string> contents;  // of files, and targets of links
  std::vector<fs::path> withCapitals;
};

TreeCensus census(const fs::path& root) {
  TreeCensus result;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    ++result.entries;
    const std::string name = it->path().filename().string();
    if (hasCapitals(name)) result.withCapitals.push_back(it->path().lexically_relative(root));
    if (it->is_symlink())
      result.contents.insert("-> " + fs::read_symlink(it->path()).string());
    else if (it->is_regular_file())
      result.contents.insert(test::readFile(it->path()));
  }
  return result;
}

TEST(WalkProperty, LosesNothingAndReportsEveryEntryItCouldNotLowerCase) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempFolder temp, outside;
    touch(outside / "Bait.PNG", "bait");
    touch(outside / "Inner" / "Bait.PNG", "inner bait");
    const std::vector<std::string> baitBefore = test::treeListing(outside.path());
    RandomTree(seed, outside.path()).fill(temp.path(), 3000, 0);
    const TreeCensus before = census(temp.path());
    RecordingListener listener;

    const WalkSummary summary = LowerCaseFolderTree(temp.path().string(), listener);

    const TreeCensus after = census(temp.path());
    EXPECT_EQ(after.entries, before.entries);
    EXPECT_EQ(after.contents, before.contents);
    EXPECT_EQ(test::treeListing(outside.path()), baitBefore);
    EXPECT_EQ(summary.failedLevels, 0u);
    EXPECT_EQ(summary.refused, listener.refusals.size());
    EXPECT_GT(summary.refused, 0u);
    // A refusal names the entry as the walk found it, before the folders
    // above it were renamed: compare in the folders' final spelling.
    std::set<std::string> refused;
    for (const Refusal& refusal : listener.refusals) {
      const fs::path relative = fs::path(refusal.path).lexically_relative(temp.path());
      EXPECT_TRUE(refused.insert((lowerCaseForm(relative.parent_path().string()) / relative.filename()).string())
                      .second)
          << "reported twice: " << refusal.path;
    }
    for (const fs::path& path : after.withCapitals)
      EXPECT_TRUE(refused.count((lowerCaseForm(path.parent_path().string()) / path.filename()).string()))
          << "keeps capitals without a report: " << path;
    EXPECT_EQ(refused.size(), after.withCapitals.size());
  }
}

}  // namespace
}  // namespace rescase

// The benchmark's own parts, untimed: the generator gives the same tree for
// the same seed and the shape it promises, and the floor that every figure
// is divided by does the same job as the walk.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "rename/lower_case.h"
#include "rename/walk.h"
#include "tests/support/recording_listener.h"
#include "tests/support/temp_tree.h"
#include "tests/support/volumes.h"

namespace rescase {
namespace {

using test::quoted;
using test::RecordingListener;
using test::runQuietly;
using test::TempFolder;
using test::treeListing;
namespace fs = std::filesystem;

// Runs the tree generator and the floor program as child processes on temporary folders and judges
// them by the listings of what they leave on disk. The small helpers take a listing line apart
// into path, name and depth, so that the generated tree can be measured. The second test gives two
// equal trees to the floor program and to LowerCaseFolderTree, then expects equal listings.
constexpr int kEntries = 3000;

void generate(const fs::path& root, int seed) {
  // ASSERT_TRUE may stand only in a function that returns void, and on failure it ends this
  // function, not the test that called it.
  ASSERT_TRUE(runQuietly(quoted(RESCASE_BENCH_TREE) + " " + quoted(root) + " " + std::to_string(kEntries) + " " +
                         std::to_string(seed)));
}

// A line of treeListing without its "/" (folder) or "=" (empty file).
std::string pathOf(std::string line) {
  // Relies on the mark being the last character, which holds because the generated files are
  // empty: "a/B.png=" gives "a/B.png". An empty line must not be passed.
  line.pop_back();
  return line;
}

std::string nameOf(const std::string& line) {
  const std::string path = pathOf(line);
  // At the top level rfind finds no '/' and returns npos; npos + 1 wraps to 0, so the whole path
  // is the name.
  return path.substr(path.rfind('/') + 1);
}

long depthOf(const std::string& line) {
  const std::string path = pathOf(line);
  // Counted after the mark is gone, so the folder "a/" has depth 1, not 2; "a/b/c.png=" has depth
  // 3.
  return std::count(path.begin(), path.end(), '/') + 1;
}

bool anyHasCapitals(const std::vector<std::string>& tree) {
  return std::ranges::any_of(tree, [](const std::string& line) { return hasCapitals(line); });
}

TEST(BenchTree, IsTheSameForTheSameSeedAndShapedLikeAResourceTree) {
  TempFolder temp;
  generate(temp / "first", 7);
  generate(temp / "again", 7);
  generate(temp / "other", 8);

  const std::vector<std::string> tree = treeListing(temp / "first");
  EXPECT_EQ(treeListing(temp / "again"), tree);
  EXPECT_NE(treeListing(temp / "other"), tree);

  // Folders and files both count as entries.
  ASSERT_EQ(tree.size(), std::size_t(kEntries));
  std::vector<std::string> names;
  std::ranges::transform(tree, std::back_inserter(names), nameOf);
  const auto lowerCase = std::ranges::count_if(names, [](const std::string& name) { return !hasCapitals(name); });
  // Of 3000 names, 750 to 1050 must be free of capitals.
  EXPECT_NEAR(double(lowerCase) / kEntries, 0.3, 0.05);
  EXPECT_TRUE(std::ranges::any_of(names, [](const std::string& name) { return name.starts_with("._"); }));
  EXPECT_TRUE(std::ranges::any_of(names, [](const std::string& name) { return name.starts_with("图片A."); }));
  std::vector<long> depths;
  std::ranges::transform(tree, std::back_inserter(depths), depthOf);
  EXPECT_THAT(std::ranges::max(depths), testing::AllOf(testing::Ge(4), testing::Le(6)));
}

TEST(BenchFloor, LeavesTheSameTreeAsTheWalk) {
  TempFolder temp;
  generate(temp / "floor", 3);
  generate(temp / "walk", 3);
  // Without capitals to convert, the comparison below would pass even if neither side did
  // anything.
  ASSERT_TRUE(anyHasCapitals(treeListing(temp / "walk")));

  ASSERT_TRUE(runQuietly(quoted(RESCASE_BENCH_FLOOR) + " " + quoted(temp / "floor")));
  RecordingListener listener;
  const WalkSummary summary = LowerCaseFolderTree((temp / "walk").string(), listener);

  const std::vector<std::string> walked = treeListing(temp / "walk");
  EXPECT_EQ(treeListing(temp / "floor"), walked);
  EXPECT_FALSE(anyHasCapitals(walked));
  // No entry was lost on the way, for instance by one rename replacing another file.
  EXPECT_EQ(walked.size(), std::size_t(kEntries));
  EXPECT_EQ(summary.refused, 0u);
  EXPECT_EQ(summary.failedLevels, 0u);
}

}  // namespace
}  // namespace rescase

// The build's confirmed verdicts, each case on disk in a res folder of its
// own and judged by the check through a whole walk, which is refused every
// rename so that the names are judged as they stand: folder names alone,
// and pairs of files that are one resource or two.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "android/names.h"
#include "android_duplicate_pairs.h"
#include "android_folder_names.h"
#include "rename/lower_case.h"
#include "tests/android/answering_file_system.h"
#include "tests/support/temp_tree.h"

namespace rescase {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;

// The names are UTF-8, as the walk's texts are; a narrow path on Windows
// would be read in the system's code page.
fs::path pathOf(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string textOf(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The fields of each line of a table, split at tabs.
std::vector<std::vector<std::string_view>> rowsOf(std::string_view table) {
  std::vector<std::vector<std::string_view>> rows;
  while (!table.empty()) {
    const std::string_view line = table.substr(0, table.find('\n'));
    table.remove_prefix(std::min(table.size(), line.size() + 1));
    if (line.empty()) continue;
    std::vector<std::string_view>& fields = rows.emplace_back();
    for (std::size_t start = 0; start <= line.size();) {
      const std::size_t end = std::min(line.find('\t', start), line.size());
      fields.push_back(line.substr(start, end - start));
      start = end + 1;
    }
  }
  return rows;
}

// What the check says of the tree in `temp`, every rename refused as on a
// read-only medium.
std::vector<AndroidProblem> judgedAsTheyStand(const TempFolder& temp) {
  struct Problems : AndroidProblemListener {
    std::vector<AndroidProblem> found;
    void AndroidProblemFound(const AndroidProblem& problem) override { found.push_back(problem); }
  } problems;
  test::AnsweringFileSystem fileSystem(RenameResult::refused(RefusalReason::ReadOnly));
  WalkListener silent;
  LowerCaseFolderTreeCheckingAndroidNames(textOf(temp.path()), silent, problems, fileSystem);
  return problems.found;
}

TEST(AndroidVerdictsOnDisk, EachFolderNameGetsTheBuildsVerdictAloneInAResFolder) {
  const std::vector<std::vector<std::string_view>> rows = rowsOf(kAndroidFolderNames);
  for (const std::vector<std::string_view>& row : rows) {
    const std::string_view name = row.at(0);
    const bool valid = row.at(1) == "valid";
    SCOPED_TRACE(std::string(name));

    TempFolder temp;
    const fs::path folder = temp / "res" / pathOf(name);
    fs::create_directories(folder);
    const std::vector<AndroidProblem> problems = judgedAsTheyStand(temp);

    if (valid) {
      EXPECT_TRUE(problems.empty()) << problems.front().path;
    } else {
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_EQ(problems.front().path, textOf(folder));
    }
  }
  EXPECT_EQ(rows.size(), 96u);
}

TEST(AndroidVerdictsOnDisk, EachPairOfFilesGetsTheBuildsVerdictInAResFolder) {
  const std::vector<std::vector<std::string_view>> rows = rowsOf(kAndroidDuplicatePairs);
  std::size_t tried = 0;
  for (const std::vector<std::string_view>& row : rows) {
    const std::string_view a = row.at(0), b = row.at(1);
    const bool duplicate = row.at(2) == "duplicate";
    SCOPED_TRACE(std::string(a) + " + " + std::string(b));
    // Where names resolve without regard to case, two spellings of one
    // path are one entry.
    const std::string_view folderA = a.substr(0, a.find('/')), folderB = b.substr(0, b.find('/'));
    if (kNamesIgnoreCase && ((folderA != folderB && equalsIgnoringCase(folderA, folderB)) || equalsIgnoringCase(a, b)))
      continue;
    ++tried;

    TempFolder temp;
    const fs::path res = temp / "res";
    test::touch(res / pathOf(a), "");
    test::touch(res / pathOf(b), "");
    std::vector<std::string> duplicates;
    for (const AndroidProblem& problem : judgedAsTheyStand(temp)) {
      if (problem.reason != AndroidReason::DuplicateResource) continue;
      EXPECT_FALSE(problem.afterLowerCasing);  // the names are the build's
      duplicates.push_back(problem.path + " after " + problem.other);
    }

    const std::string pathA = textOf((res / pathOf(a)).make_preferred()), pathB = textOf((res / pathOf(b)).make_preferred());
    if (!duplicate) {
      EXPECT_TRUE(duplicates.empty()) << duplicates.front();
    } else {
      // The build stops on the one it reads second: the listing tells.
      ASSERT_EQ(duplicates.size(), 1u);
      EXPECT_TRUE(duplicates[0] == pathA + " after " + pathB || duplicates[0] == pathB + " after " + pathA)
          << duplicates[0];
    }
  }
  EXPECT_EQ(rows.size(), 35u);
  EXPECT_GE(tried, 33u);
}

}  // namespace
}  // namespace rescase

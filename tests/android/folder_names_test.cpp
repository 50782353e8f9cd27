// The build's confirmed verdicts on folder names, each name alone in a res
// folder on disk and judged by the check through a whole walk, which is
// refused every rename so that the name is judged as it stands.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "android/names.h"
#include "android_folder_names.h"
#include "tests/support/forwarding_listing.h"
#include "tests/support/temp_tree.h"

namespace rescase {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;

// The real folders, where every rename is refused as on a read-only medium.
class NoRenames final : public FileSystem {
 public:
  OpenedFolder openFolder(const std::string& folderText) override {
    return refusing(nativeFileSystem().openFolder(folderText));
  }

 private:
  class Listing final : public test::ForwardingListing {
   public:
    using ForwardingListing::ForwardingListing;
    OpenedFolder openFolder(const Entry& entry) override { return refusing(ForwardingListing::openFolder(entry)); }
    RenameResult rename(const Entry&, std::string_view) override {
      return RenameResult::refused(RefusalReason::ReadOnly);
    }
  };

  static OpenedFolder refusing(OpenedFolder real) {
    if (!real.listing) return real;
    return OpenedFolder::opened(std::make_unique<Listing>(std::move(real.listing)));
  }
};

// The names are UTF-8, as the walk's texts are; a narrow path on Windows
// would be read in the system's code page.
fs::path pathOf(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string textOf(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

struct Problems : AndroidProblemListener {
  std::vector<AndroidProblem> found;
  void AndroidProblemFound(const AndroidProblem& problem) override { found.push_back(problem); }
};

TEST(AndroidFolderNamesOnDisk, EachGetsTheBuildsVerdictAloneInAResFolder) {
  std::string_view table = kAndroidFolderNames;
  int names = 0;
  while (!table.empty()) {
    const std::string_view line = table.substr(0, table.find('\n'));
    table.remove_prefix(std::min(table.size(), line.size() + 1));
    if (line.empty()) continue;
    const std::string_view name = line.substr(0, line.find('\t'));
    const std::string_view rest = line.substr(name.size() + 1);
    const bool valid = rest.substr(0, rest.find('\t')) == "valid";
    SCOPED_TRACE(std::string(line));
    ++names;

    TempFolder temp;
    const fs::path folder = temp / "res" / pathOf(name);
    fs::create_directories(folder);
    NoRenames fileSystem;
    Problems problems;
    WalkListener silent;
    LowerCaseFolderTreeCheckingAndroidNames(textOf(temp.path()), silent, problems, fileSystem);

    if (valid) {
      EXPECT_TRUE(problems.found.empty()) << problems.found.front().path;
    } else {
      ASSERT_EQ(problems.found.size(), 1u);
      EXPECT_EQ(problems.found.front().path, textOf(folder));
    }
  }
  EXPECT_EQ(names, 96);
}

}  // namespace
}  // namespace rescase

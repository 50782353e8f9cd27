#pragma once
// The rename contract that every platform's layer keeps, one body for all of
// them: each platform instantiates RenameContract with the kinds of folder it
// has (INSTANTIATE_TYPED_TEST_SUITE_P). A kind of folder is a class with
// skipReason() (empty where the folder is there to use), root(),
// ignoresCase(), and listingFromMedium(): treeListing of root() as the
// medium holds it, not as a cache remembers it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "rename/file_system.h"
#include "rename/walk.h"
#include "tests/support/recording_listener.h"
#include "tests/support/temp_tree.h"

namespace rescase {


template <class Folder>
class RenameContract : public testing::Test {
 protected:
  void SetUp() override {
    if (!folder_.skipReason().empty()) RESCASE_SKIP_UNLESS_REQUIRED(folder_.skipReason());
  }

  std::filesystem::path root() const { return folder_.root(); }
  bool ignoresCase() const { return folder_.ignoresCase(); }
  std::vector<std::string> listingFromMedium() { return folder_.listingFromMedium(); }

  // Renames one entry of the root folder through the layer.
  RenameResult renameInRoot(const std::string& name, const std::string& newName) {
    OpenedFolder opened = nativeFileSystem().openFolder(workingFolderText(root().string()));
    EXPECT_NE(opened.listing, nullptr);
    if (!opened.listing) return RenameResult::vanished();
    while (const Entry* entry = opened.listing->next())
      if (entry->name == name) return opened.listing->rename(*entry, newName);
    ADD_FAILURE() << name << " is not listed";
    return RenameResult::vanished();
  }

 private:
  Folder folder_;
};

TYPED_TEST_SUITE_P(RenameContract);

TYPED_TEST_P(RenameContract, ChangesOnlyTheCaseOfFilesAndFolders) {
  test::touch(this->root() / "ABC.PNG", "file");
  test::touch(this->root() / "Drawable-HDPI" / "inner.png", "inner");

  EXPECT_EQ(this->renameInRoot("ABC.PNG", "abc.png").outcome, RenameResult::Outcome::Renamed);
  EXPECT_EQ(this->renameInRoot("Drawable-HDPI", "drawable-hdpi").outcome, RenameResult::Outcome::Renamed);

  EXPECT_THAT(this->listingFromMedium(),
              testing::ElementsAre("abc.png=file", "drawable-hdpi/", "drawable-hdpi/inner.png=inner"));
}

TYPED_TEST_P(RenameContract, RefusesANameThatADifferentEntryHolds) {
  // Where names resolve without regard to case, "ABC.png" holds "abc.png" too.
  const std::string holder = this->ignoresCase() ? "ABC.png" : "abc.png";
  test::touch(this->root() / holder, "holder");
  test::touch(this->root() / "Other.png", "other");
  test::touch(this->root() / "Folder" / "inner.png", "inner");

  EXPECT_EQ(this->renameInRoot("Other.png", "abc.png").reason, RefusalReason::NameTaken);
  EXPECT_EQ(this->renameInRoot("Folder", "abc.png").reason, RefusalReason::NameTaken);

  std::vector<std::string> expected = {holder + "=holder", "Folder/", "Folder/inner.png=inner", "Other.png=other"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(this->listingFromMedium(), expected);
}

TYPED_TEST_P(RenameContract, WalkConvertsTheExampleTree) {
  const std::filesystem::path res = this->root() / "Res";
  test::touch(res / "Drawable-HDPI" / "Icon_Big.PNG", "icon");
  test::touch(res / "Values" / "Strings.XML", "strings");
  test::touch(res / "Values" / ".Hidden", "hidden");
  test::touch(res / test::utf8Path("图片A.PNG"), "chinese");
  test::RecordingListener listener;

  const WalkSummary summary = LowerCaseFolderTree(res.string(), listener);

  EXPECT_EQ(summary.renamed, 6u);
  EXPECT_EQ(summary.refused, 0u);
  EXPECT_THAT(this->listingFromMedium(),
              testing::ElementsAre("Res/", "Res/drawable-hdpi/", "Res/drawable-hdpi/icon_big.png=icon", "Res/values/",
                                   "Res/values/.hidden=hidden", "Res/values/strings.xml=strings",
                                   "Res/图片a.png=chinese"));
}

REGISTER_TYPED_TEST_SUITE_P(RenameContract, ChangesOnlyTheCaseOfFilesAndFolders,
                            RefusesANameThatADifferentEntryHolds, WalkConvertsTheExampleTree);

}  // namespace rescase

/*
 * Runs LowerCaseFolderTree over small trees made on disk and checks what lies there afterwards
 * against what the listener heard and the summary counted. The usual path is to create entries
 * with capitals, walk them with a listener, and compare the sorted tree listing or the recorded
 * calls. The chosen folder keeps its own name; what lies below it is converted, inner levels
 * before the folder that holds them. Folder texts in reports therefore use the names as entered,
 * not the final ones. Cases that need two names differing only in case, or a name that is not
 * UTF-8, are left out on Windows.
 */
#include "rename/walk.h"

#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rename/temporary_name.h"
#include "tests/support/recording_listener.h"
#include "tests/support/reyielding_file_system.h"
#include "tests/support/temp_tree.h"

namespace rescase {
namespace {

using test::RecordingListener;
using test::TempFolder;
using test::touch;
using test::treeListing;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
namespace fs = std::filesystem;

TEST(LowerCaseFolderTree, ConvertsTheExampleTreeButNotTheChosenFolder) {
  TempFolder temp;
  const fs::path res = temp / "Res";
  touch(res / "Drawable-HDPI" / "Icon_Big.PNG", "icon");
  touch(res / "Values" / "Strings.XML", "strings");
  RecordingListener listener;

  const WalkSummary summary = LowerCaseFolderTree(res.string(), listener);

  // The contents differ from file to file, so the listing also shows that each one kept its own
  // through the rename.
  EXPECT_THAT(treeListing(res), ElementsAre("drawable-hdpi/", "drawable-hdpi/icon_big.png=icon", "values/",
                                            "values/strings.xml=strings"));
  EXPECT_TRUE(fs::is_directory(temp / "Res"));
  // Two folders and two files; Res, though it has a capital, is not among them.
  EXPECT_EQ(summary.renamed, 4u);
  EXPECT_EQ(summary.refused, 0u);
  EXPECT_EQ(summary.failedLevels, 0u);
  EXPECT_THAT(listener.failedLevels, IsEmpty());
}

TEST(LowerCaseFolderTree, AppliesTheNameRuleToEveryKindOfEntry) {
  TempFolder temp;
  // Only the letters A to Z are lowered: the Ä of ÄRGER.PNG stays while the rest becomes small.
  // The leading space of a name stays too.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"Icon_Big.PNG", "icon_big.png"}, {"ÄRGER.PNG", "Ärger.png"},     {"图片A.PNG", "图片a.png"},
      {".Hidden.PNG", ".hidden.png"},   {"already_lower.png", "already_lower.png"},
      {"Empty Folder", "empty folder"}, {" Leading Space.Png", " leading space.png"}};
  for (const auto& [name, lowered] : names) {
    // A name without a dot stands for a folder, here only "Empty Folder"; the expected listing
    // below tells them apart in the same way.
    if (name.find('.') == std::string::npos)
      fs::create_directory(temp / test::utf8Path(name));
    else
      touch(temp / test::utf8Path(name), name);
  }
  RecordingListener listener;

  const WalkSummary summary = LowerCaseFolderTree(temp.path().string(), listener);

  // Each file holds its old name as content, so "icon_big.png=Icon_Big.PNG" ties the result to the
  // entry it came from.
  std::vector<std::string> expected;
  for (const auto& [name, lowered] : names)
    expected.push_back(lowered.find('.') == std::string::npos ? lowered + "/" : lowered + "=" + name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(treeListing(temp.path()), expected);
  // Six of the seven: already_lower.png needs no rename.
  EXPECT_EQ(summary.renamed, names.size() - 1);
}

TEST(LowerCaseFolderTree, CallsThePumpOnceForEveryListedEntryDotsIncluded) {
  TempFolder temp;
  touch(temp / "A" / "B.PNG", "b");
  touch(temp / "C.PNG", "c");
  RecordingListener listener;

  LowerCaseFolderTree(temp.path().string(), listener);

  // The chosen folder lists ., .., A and C.PNG; A lists ., .. and B.PNG.
  EXPECT_EQ(listener.pumpCalls, 7);
}

TEST(LowerCaseFolderTree, UsesAStrippedFolderText) {
  TempFolder temp;
  touch(temp / "Icon.PNG", "icon");
  RecordingListener listener;

  // Unless the spaces and the newline are stripped, the text names no folder and Icon.PNG keeps
  // its capitals.
  LowerCaseFolderTree("  " + temp.path().string() + "\n", listener);

  EXPECT_THAT(treeListing(temp.path()), ElementsAre("icon.png=icon"));
}

TEST(LowerCaseFolderTree, RenamesNothingAndShowsNothingForATextThatNamesNoFolder) {
  TempFolder temp;
  touch(temp / "Icon.PNG", "icon");
  // A file, a path that does not exist, and a text of spaces alone, which is empty once stripped.
  for (const std::string& text : {(temp / "Icon.PNG").string(), (temp / "Missing").string(), std::string("   ")}) {
    RecordingListener listener;
    const WalkSummary summary = LowerCaseFolderTree(text, listener);
    EXPECT_EQ(summary.renamed, 0u) << text;
    // Not even "." was listed, so the walk ended before its first level, and that is not reported
    // as a failed level.
    EXPECT_EQ(listener.pumpCalls, 0) << text;
    EXPECT_THAT(listener.failedLevels, IsEmpty()) << text;
  }
  EXPECT_THAT(treeListing(temp.path()), ElementsAre("Icon.PNG=icon"));
}

// Hears the names the walk says each folder can end with, and the name each
// one ends with.
struct NamesListener : WalkListener {
  std::string started;
  std::map<std::string, std::string> told;  // folder name as entered -> "wanted|otherwise"
  std::map<std::string, std::string> ended;
  void WalkStarted(std::string_view folderText) override { started = folderText; }
  // The views are copied into strings, as they need not outlive the call. The key is the bare
  // folder name, so a test using this listener needs names that differ throughout its tree.
  void FolderEntered(std::string_view folderText, const FolderNames& names) override {
    told[std::string(folderNameOf(folderText))] = std::string(names.wanted) + "|" + std::string(names.otherwise);
  }
  // The folder text is still the one given on entering, so both maps share a key even after a
  // rename.
  void FolderLeft(std::string_view folderText, std::string_view finalName) override {
    ended[std::string(folderNameOf(folderText))] = finalName;
  }
};

// What is told on entering must cover what happens later: the folder ends with the wanted name, or
// with the other one if the rename cannot be made.
TEST(LowerCaseFolderTree, TellsTheNamesAFolderCanEndWithWhenItEntersIt) {
  struct Case {
    std::string name;
    const char* told;  // "wanted|otherwise"
    const char* ends;
  };
  const std::vector<Case> cases = {
      {"Drawable", "drawable|Drawable", "drawable"},
      {"values", "values|values", "values"},
      // Cut short between the two steps of its rename: it gets its
      // lower-case name back, or else its old one.
      {temporaryNameFor("Layout", 1), "layout|Layout", "layout"},
#ifndef _WIN32
      {"Taken", "taken|Taken", "Taken"},  // a file holds its lower-case name
      {"Bad\xff", "Bad\xff|Bad\xff", "Bad\xff"},  // not UTF-8: no rename is tried
#endif
  };
  TempFolder temp;
  for (const Case& c : cases) fs::create_directory(temp / c.name);
#ifndef _WIN32
  // This file blocks the rename of the folder Taken, which then ends with its "otherwise" name.
  touch(temp / "taken", "");
#endif
  NamesListener listener;

  LowerCaseFolderTree(temp.path().string(), listener);

  EXPECT_EQ(listener.started, workingFolderText(temp.path().string()));
  for (const Case& c : cases) {
    // A folder never reported yields an empty string from the map, so the comparison fails with
    // its name shown.
    EXPECT_EQ(listener.told[c.name], c.told) << c.name;
    EXPECT_EQ(listener.ended[c.name], c.ends) << c.name;
  }
}

TEST(LowerCaseFolderTree, HearsOfAnEntryThatTheListingYieldsAgainUnderItsNewNameOnce) {
  TempFolder temp;
  touch(temp / "Top.PNG", "top");
  touch(temp / "kept.png", "kept");
  touch(temp / "Sub" / "Inner.PNG", "inner");
  touch(temp / "Sub" / "Deeper" / "Leaf.PNG", "leaf");
#ifndef _WIN32
  // Clash.PNG cannot take the name its neighbour holds: one refusal and no rename.
  touch(temp / "Sub" / "Clash.PNG", "capital");
  touch(temp / "Sub" / "clash.png", "lower");
  constexpr int kClashes = 1;
#else
  constexpr int kClashes = 0;  // a volume that ignores case holds no such pair
#endif
  test::ReyieldingFileSystem fileSystem;
  RecordingListener listener;

  const WalkSummary summary = LowerCaseFolderTree(temp.path().string(), listener, fileSystem);

  const std::string root = workingFolderText(temp.path().string());
  // Folder texts as entered, before their own renames.
  const std::string sub = root + "Sub" + kSeparator, deeper = sub + "Deeper" + kSeparator;
  // A second sighting adds nothing to the counts that follow: five renames, and a pump total of 14
  // with the clashing pair or 12 without it.
  EXPECT_EQ(fileSystem.yieldedAgain, 5);  // top.png, inner.png, leaf.png, deeper and sub
  EXPECT_EQ(summary.renamed, 5u);
  EXPECT_EQ(listener.renames.size(), 5u);
  EXPECT_EQ(summary.refused, unsigned(kClashes));
  EXPECT_EQ(listener.refusals.size(), unsigned(kClashes));
  // Files only, each under its final name but in the folder text as entered. A file that needed no
  // rename is reported as well, and so are both of the clashing pair.
  std::vector<std::string> finished = {root + "top.png", root + "kept.png", sub + "inner.png", deeper + "leaf.png"};
  if (kClashes) finished.insert(finished.end(), {sub + "Clash.PNG", sub + "clash.png"});
  EXPECT_THAT(listener.finished, testing::UnorderedElementsAreArray(finished));
  // The inner folder is left first, and the exact match allows one report for each.
  EXPECT_THAT(listener.leftFolders, ElementsAre(deeper + " -> deeper", sub + " -> sub"));
  // The chosen folder lists ., .., Top.PNG, kept.png and Sub; Sub ., ..,
  // Inner.PNG and Deeper, and the two that clash; Deeper ., .. and Leaf.PNG.
  EXPECT_EQ(listener.pumpCalls, 5 + 4 + 2 * kClashes + 3);
}

}  // namespace
}  // namespace rescase

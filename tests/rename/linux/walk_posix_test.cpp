// The walk over names and entries that only POSIX file systems hold: links,
// names that are not UTF-8, names that differ only in case, control
// characters and trailing blanks, and POSIX folder texts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rename/lower_case.h"
#include "rename/walk.h"
#include "tests/support/recording_listener.h"
#include "tests/support/temp_tree.h"

namespace rescase {
namespace {

using test::RecordingListener;
using test::TempFolder;
using test::touch;
using test::treeListing;
using testing::ElementsAre;
using testing::IsEmpty;
namespace fs = std::filesystem;

TEST(LowerCaseFolderTree, ConvertsAFolderWhoseNameEndsInBlanksAsItself) {
  // The folder text of the chosen folder is stripped, but a sub-folder is
  // opened as the entry it is: "Res " and "Res" are two different folders.
  TempFolder temp;
  // If the blank were lost on the way down, "Res " would be opened as "Res", and In Spaced.PNG
  // would keep its capitals.
  touch(temp / "Res " / "In Spaced.PNG", "spaced");
  touch(temp / "Res" / "In Plain.PNG", "plain");
  touch(temp / "Tab\t" / "In Tab.PNG", "tab");
  RecordingListener listener;

  LowerCaseFolderTree(temp.path().string(), listener);

  // The order is by bytes: the blank (0x20) comes before the slash (0x2F), so "res /" is listed
  // ahead of "res/".
  EXPECT_THAT(treeListing(temp.path()), ElementsAre("res /", "res /in spaced.png=spaced", "res/",
                                                    "res/in plain.png=plain", "tab\t/", "tab\t/in tab.png=tab"));
}

struct FolderTextCase {
  // Becomes the end of the test's name, so it must be unique among the cases and hold only
  // letters, digits and underscores.
  const char* label;
  std::string text;
  std::string working;
  // GoogleTest finds this through the argument's type and prints the label, so the control
  // characters in a text stay out of the test output.
  friend void PrintTo(const FolderTextCase& c, std::ostream* os) { *os << c.label; }
};

class WorkingFolderText : public testing::TestWithParam<FolderTextCase> {};

TEST_P(WorkingFolderText, IsStrippedAndEndsWithOneSeparator) {
  EXPECT_EQ(workingFolderText(GetParam().text), GetParam().working);
}

// Both ends lose blanks and control characters before the separator is added:
// "\t\x01/work/res\x1f" becomes "/work/res" and then "/work/res/". A text that already ends in a
// separator gets no second one, so "/" stays "/". A text of blanks alone gives "" and not "/",
// which would name the root of the whole file system.
INSTANTIATE_TEST_SUITE_P(Texts, WorkingFolderText,
                         testing::Values(FolderTextCase{"plain", "/work/res", "/work/res/"},
                                         FolderTextCase{"surrounding_spaces", "  /work/res  ", "/work/res/"},
                                         FolderTextCase{"trailing_newline", "/work/res\r\n", "/work/res/"},
                                         FolderTextCase{"control_characters", "\t\x01/work/res\x1f", "/work/res/"},
                                         FolderTextCase{"trailing_separator_kept", "/work/res/", "/work/res/"},
                                         FolderTextCase{"root_kept", "/", "/"},
                                         FolderTextCase{"inner_spaces_kept", " /my res ", "/my res/"},
                                         FolderTextCase{"blank_names_nothing", " \n ", ""}),
                         [](const auto& info) { return std::string(info.param.label); });

// The walk starts at res, so Outside can be reached only through Out-Link. Loop-Link sits in
// res/Inner and its ".." leads back to res.
TEST(LowerCaseFolderTree, RenamesLinksButNeverFollowsThem) {
  TempFolder temp;
  const fs::path res = temp / "res";
  touch(temp / "Outside" / "Keep.PNG", "outside");
  touch(res / "Inner" / "Pic.PNG", "pic");
  fs::create_directory_symlink(temp / "Outside", res / "Out-Link");
  fs::create_directory_symlink("..", res / "Inner" / "Loop-Link");  // would walk round in a loop
  RecordingListener listener;

  LowerCaseFolderTree(res.string(), listener);

  // A walk that went through Out-Link would have turned this name into keep.png.
  EXPECT_THAT(treeListing(temp / "Outside"), ElementsAre("Keep.PNG=outside"));
  // Only the link's own name is lowered. The target after "->" keeps its text, capitals included,
  // so the link still leads to the same place.
  EXPECT_THAT(treeListing(res), ElementsAre("inner/", "inner/loop-link->..", "inner/pic.png=pic",
                                            "out-link->" + (temp / "Outside").string()));
}

TEST(LowerCaseFolderTree, NeverReplacesAnEntryThatHoldsTheLowerCaseName) {
  TempFolder temp;
  touch(temp / "Icon.png", "capital");
  touch(temp / "icon.png", "lower");
  // Both names lower to a.png, which no entry holds at the start: the first one listed takes it,
  // and the second then finds it taken. Each file holds its own old name, so the content tells
  // later which one won.
  touch(temp / "A.PNG", "A.PNG");
  touch(temp / "a.Png", "a.Png");
  fs::create_directory(temp / "Dir");
  touch(temp / "dir" / "keep", "keep");
  RecordingListener listener;

  const WalkSummary summary = LowerCaseFolderTree(temp.path().string(), listener);

  // Which of A.PNG and a.Png gets a.png depends on the listing order.
  std::vector<std::string> listing = treeListing(temp.path());
  const bool capitalFirst = std::find(listing.begin(), listing.end(), "a.png=A.PNG") != listing.end();
  std::vector<std::string> expected = {"Dir/",
                                       "Icon.png=capital",
                                       capitalFirst ? "a.Png=a.Png" : "A.PNG=A.PNG",
                                       capitalFirst ? "a.png=A.PNG" : "a.png=a.Png",
                                       "dir/",
                                       "dir/keep=keep",
                                       "icon.png=lower"};
  // The loser's place depends on its spelling: "A.PNG" sorts before "Dir/", but "a.Png" after
  // "Icon.png". The literal order above therefore fits only one of the two outcomes.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listing, expected);
  // Icon.png, Dir, and whichever of A.PNG and a.Png came second.
  EXPECT_EQ(summary.refused, 3u);
  ASSERT_EQ(listener.refusals.size(), 3u);
  for (const Refusal& refusal : listener.refusals) {
    EXPECT_EQ(refusal.reason, RefusalReason::NameTaken);
    EXPECT_EQ(refusal.lowerCaseName, lowerCaseForm(fs::path(refusal.path).filename().string()));
  }
  // A refused name is an entry's own matter and does not count as a failed level.
  EXPECT_THAT(listener.failedLevels, IsEmpty());
}

TEST(LowerCaseFolderTree, ReportsANameThatIsNotUtf8AndLeavesItAsItIs) {
  TempFolder temp;
  // The literal is split because a hex escape takes in every hex digit that follows, and the A
  // would be read as part of \xB4. The bytes fail as UTF-8 at once: 0xD7 opens a two-byte
  // character, but 0xCA is no continuation byte (0x80 to 0xBF).
  const std::string gbk = "\xD7\xCA\xD4\xB4" "A.PNG";  // 资源A.PNG in GBK
  touch(temp / gbk, "gbk");
  touch(temp / "Next.PNG", "next");
  RecordingListener listener;

  LowerCaseFolderTree(temp.path().string(), listener);

  // Even the plain ASCII letters of the refused name keep their case, and the refusal does not
  // keep Next.PNG from being renamed.
  EXPECT_THAT(treeListing(temp.path()), ElementsAre("next.png=next", gbk + "=gbk"));
  ASSERT_EQ(listener.refusals.size(), 1u);
  EXPECT_EQ(listener.refusals[0].path, (temp / gbk).string());
  EXPECT_EQ(listener.refusals[0].reason, RefusalReason::NotValidText);
}

TEST(LowerCaseFolderTree, ReportsEachRefusedEntryOfFoldersThatDifferOnlyInCase) {
  TempFolder temp;
  for (const char* folder : {"Sub", "sub"})
    for (const char* file : {"X.PNG", "x.png"}) touch(temp / folder / file, std::string(folder) + "/" + file);
  RecordingListener listener;

  const WalkSummary summary = LowerCaseFolderTree(temp.path().string(), listener);

  // Paths relative to the tree, since the file name X.PNG alone would not tell the two refused
  // files apart.
  std::vector<std::string> refused;
  for (const Refusal& refusal : listener.refusals)
    refused.push_back(fs::path(refusal.path).lexically_relative(temp.path()).string());
  // Sub is refused because sub holds its lower-case name, yet its contents are still walked, so
  // Sub/X.PNG has a refusal of its own.
  EXPECT_THAT(refused, testing::UnorderedElementsAre("Sub/X.PNG", "Sub", "sub/X.PNG"));
  EXPECT_EQ(summary.refused, 3u);
}

}  // namespace
}  // namespace rescase

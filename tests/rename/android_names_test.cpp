/*
 * Runs the lower-casing walk over real temporary folders and checks which Android name problems it
 * reports on the way. Each test builds a tree, and problemsFound() walks it with a listener that
 * keeps every report as a comparable Judged. The walk renames what it visits, so expected paths,
 * built by below(), carry the names that entries have afterwards. Where several different problems
 * are expected, their order is left open.
 */
#include "android_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

#include "temp_tree.h"

namespace rescase {
namespace {

using test::TempFolder;
using test::touch;
using testing::IsEmpty;
using testing::UnorderedElementsAreArray;
namespace fs = std::filesystem;

// Has strings of its own, so a report can be kept after the listener call that brought it;
// equality covers all three members.
struct Judged {
  std::string path;
  AndroidReason reason;
  std::string detail;
  bool operator==(const Judged&) const = default;
  friend void PrintTo(const Judged& j, std::ostream* os) {
    *os << j.path << " (" << int(j.reason) << " '" << j.detail << "')";
  }
};

// No problem stays nullopt. The listener always passes a problem, so it can dereference the
// result.
std::optional<Judged> judged(const std::optional<AndroidProblem>& problem) {
  if (!problem) return std::nullopt;
  return Judged{problem->path, problem->reason, problem->detail};
}

// The text of a path below `root` as the walk builds it.
std::string below(const fs::path& root, std::initializer_list<std::string_view> names) {
  // Joined as plain text, not through fs::path, so that a wrong separator in a reported path shows
  // up as a difference.
  std::string text = root.string();
  for (std::string_view name : names) (text += kSeparator) += name;
  return text;
}

// Keeps repeated reports too, which the test of a long listing relies on.
struct RecordingListener : AndroidNameListener {
  std::vector<Judged> problems;
  void AndroidProblemFound(const AndroidProblem& problem) override { problems.push_back(*judged(problem)); }
};

// The folder is changed by the call: a second one on it meets names that are already lower-case.
std::vector<Judged> problemsFound(const fs::path& folder) {
  RecordingListener listener;
  LowerCaseFolderTreeCheckingAndroidNames(folder.string(), listener);
  return listener.problems;
}

TEST(LowerCaseFolderTreeCheckingAndroidNames, ReportsEachProblemUnderItsPathInFinalNames) {
  TempFolder temp;
  const fs::path project = temp / "Project";
  touch(project / "App" / "Res" / "Drawable-HDPI" / "Bad Name.PNG", "");
  touch(project / "App" / "Res" / "Drawable-HDPI" / "2x.png", "");
  touch(project / "App" / "Res" / "Drawable-HDPI" / "Icon.PNG", "");
  touch(project / "App" / "Res" / "Drawable-HDPI" / "._Icon.PNG", "");
  // Not among the expected problems despite its hyphen: file names below values are not judged as
  // those below drawable or layout are.
  touch(project / "App" / "Res" / "Values" / "Strings-Main.XML", "");
  touch(project / "App" / "Res" / "Layout" / "New.xml", "");
  // Reported once, for the folder images; the bad name inside an unknown type brings no report of
  // its own.
  touch(project / "App" / "Res" / "Images" / "Bad Name.PNG", "");
  touch(project / "App" / "Res" / "_Old" / "Bad Name.PNG", "");
  touch(project / "App" / "Assets" / "Bad Name.PNG", "");

  using enum AndroidReason;
  EXPECT_THAT(problemsFound(project), UnorderedElementsAreArray(std::vector<Judged>{
                                          {below(project, {"app", "res", "drawable-hdpi", "bad name.png"}), BadCharacter, " "},
                                          {below(project, {"app", "res", "drawable-hdpi", "2x.png"}), BadStart, "2"},
                                          {below(project, {"app", "res", "layout", "new.xml"}), JavaKeyword, "new"},
                                          {below(project, {"app", "res", "images"}), NotAResourceType, "images"},
                                      }));
}

// The chosen folder itself is never renamed, so its capitals decide whether the files in it are
// judged at all.
TEST(LowerCaseFolderTreeCheckingAndroidNames, JudgesTheChosenFolderByItsOwnName) {
  TempFolder temp;
  touch(temp / "Drawable-HDPI" / "Ic-Launcher.PNG", "");
  touch(temp / "res" / "Images" / "Ic-Launcher.PNG", "");

  EXPECT_THAT(problemsFound(temp / "Drawable-HDPI"), IsEmpty());  // its name stays, and no type has capitals
  // The first walk left ic-launcher.png behind, so this second one reports a file that needs no
  // renaming.
  fs::rename(temp / "Drawable-HDPI", temp / "drawable-hdpi");
  EXPECT_EQ(problemsFound(temp / "drawable-hdpi"),
            (std::vector<Judged>{{below(temp / "drawable-hdpi", {"ic-launcher.png"}), AndroidReason::BadCharacter, "-"}}));
  EXPECT_EQ(problemsFound(temp / "res"),
            (std::vector<Judged>{{below(temp / "res", {"images"}), AndroidReason::NotAResourceType, "images"}}));
}

#ifndef _WIN32
// Names that differ only in case need a volume that tells case apart.

TEST(LowerCaseFolderTreeCheckingAndroidNames, JudgesAFolderWhoseRenameWasRefusedByTheNameItKept) {
  // Drawable and Layout/Res cannot take their lower-case names, which are in use. Drawable is
  // therefore reported as an unknown type and Bad-Name.PNG in it is not; Res does not count as
  // res, so Pictures goes unreported while Images in the real res is reported.
  TempFolder temp;
  const fs::path res = temp / "res";
  touch(res / "Drawable" / "Bad-Name.PNG", "");
  touch(res / "drawable" / "Other-Name.png", "");
  touch(res / "Layout" / "Res" / "Pictures" / "x.png", "");
  touch(res / "Layout" / "res" / "Images" / "x.png", "");
  touch(res / "Layout" / "Main-View.xml", "");

  using enum AndroidReason;
  EXPECT_THAT(problemsFound(res), UnorderedElementsAreArray(std::vector<Judged>{
                                      {below(res, {"Drawable"}), NotAResourceType, "Drawable"},
                                      {below(res, {"drawable", "other-name.png"}), BadCharacter, "-"},
                                      {below(res, {"layout", "main-view.xml"}), BadCharacter, "-"},
                                      {below(res, {"layout", "res", "images"}), NotAResourceType, "images"},
                                  }));
  // Lower-casing still goes on inside a folder that kept its name.
  EXPECT_TRUE(fs::exists(res / "layout" / "Res" / "pictures"));
}

TEST(LowerCaseFolderTreeCheckingAndroidNames, ReportsAnEntryThatALongListingYieldsAgainOnce) {
  // Renaming while the listing is open: a large folder's listing yields many
  // renamed entries, and a renamed folder's contents, a second time.
  TempFolder temp;
  constexpr int kFiles = 5000;
  for (int i = 0; i < kFiles; ++i) touch(temp / "Drawable" / ("Icon-" + std::to_string(i) + ".PNG"), "");
  for (int i = 0; i < 300; ++i) fs::create_directory(temp / ("Folder" + std::to_string(i)));
  // Folder7 is one of the 300 folders, so this problem lies inside a folder that is itself renamed
  // during the listing.
  touch(temp / "Folder7" / "Drawable" / "Icon-X.PNG", "");

  const std::vector<Judged> problems = problemsFound(temp.path());

  std::set<std::string> paths;
  for (const Judged& problem : problems) paths.insert(problem.path);
  // 5000 icons and icon-x.png make 5001. The list would grow with a repeated report and the set
  // would not, so both sizes together rule out repeats.
  EXPECT_EQ(problems.size(), kFiles + 1u);
  EXPECT_EQ(paths.size(), kFiles + 1u);
  EXPECT_TRUE(paths.count(below(temp.path(), {"folder7", "drawable", "icon-x.png"})));
}
#endif

}  // namespace
}  // namespace rescase

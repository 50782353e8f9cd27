#include "android/names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>

#include "rename/listener_fan_out.h"
#include "tests/android/judged_problem.h"
#include "tests/support/recording_listener.h"
#include "tests/support/reyielding_file_system.h"
#include "tests/support/temp_tree.h"

namespace rescase {
namespace {

using test::TempFolder;
using test::touch;
using test::Judged;
using testing::IsEmpty;
using testing::UnorderedElementsAreArray;
namespace fs = std::filesystem;
using enum AndroidReason;

// The text of a path below `root` as the walk builds it.
std::string below(const fs::path& root, std::initializer_list<std::string_view> names) {
  std::string text = root.string();
  for (std::string_view name : names) (text += kSeparator) += name;
  return text;
}

struct ProblemRecorder : AndroidProblemListener {
  std::vector<Judged> problems;
  void AndroidProblemFound(const AndroidProblem& problem) override {
    problems.push_back({problem.path, problem.reason, problem.detail});
  }
};

std::vector<Judged> problemsFound(const fs::path& folder, FileSystem& fileSystem = nativeFileSystem()) {
  ProblemRecorder problems;
  WalkListener silent;
  LowerCaseFolderTreeCheckingAndroidNames(folder.string(), silent, problems, fileSystem);
  return problems.problems;
}

TEST(LowerCaseFolderTreeCheckingAndroidNames, JudgesWhatLiesInAResFolderUnderItsPathInFinalNames) {
  // A whole app repository: only res is read as resources by the build.
  TempFolder temp;
  const fs::path project = temp / "Project";
  const fs::path res = project / "App" / "Src" / "Main" / "Res";
  touch(res / "Drawable-HDPI" / "Bad Name.PNG", "");
  touch(res / "Drawable-HDPI" / "2x.png", "");
  touch(res / "Drawable-HDPI" / "Icon.PNG", "");
  touch(res / "Drawable-HDPI" / "._Icon.PNG", "");
  touch(res / "Drawable" / "Layout" / "Bad-Icon.PNG", "");  // deeper than a resource folder
  touch(res / "Values" / "Strings-Main.XML", "");
  touch(res / "Layout" / "New.xml", "");
  touch(res / "Images-Old" / "Bad Name.PNG", "");
  touch(res / "_Old" / "Bad Name.PNG", "");
  touch(res / "Top-Level.PNG", "");  // a file directly inside res
  touch(project / "App" / "Src" / "Main" / "Java" / "Com" / "Example" / "Layout" / "MainView.kt", "");
  touch(project / "App" / "Src" / "Main" / "Assets" / "Raw" / "Intro-Video.MP4", "");
  touch(project / "Docs" / "Drawable" / "Bad Name.PNG", "");

  const std::vector<std::string_view> finalRes = {"app", "src", "main", "res"};
  const auto inRes = [&](std::initializer_list<std::string_view> names) {
    std::vector<std::string_view> path = finalRes;
    path.insert(path.end(), names);
    std::string text = project.string();
    for (std::string_view name : path) (text += kSeparator) += name;
    return text;
  };
  EXPECT_THAT(problemsFound(project), UnorderedElementsAreArray(std::vector<Judged>{
                                          {inRes({"drawable-hdpi", "bad name.png"}), BadCharacter, " "},
                                          {inRes({"drawable-hdpi", "2x.png"}), BadStart, "2"},
                                          {inRes({"layout", "new.xml"}), JavaKeyword, "new"},
                                          {inRes({"images-old"}), NotAResourceType, "images"},
                                      }));
}

TEST(LowerCaseFolderTreeCheckingAndroidNames, TakesTheChosenFolderForARootWhenAFolderInsideBeginsWithAType) {
  TempFolder temp;
  // Exported art: the chosen folder itself is where the build would read.
  const fs::path art = temp / "Art";
  touch(art / "Drawable-HDPI" / "Ic-Launcher.PNG", "");
  touch(art / "Mipmap-XXHDPI" / "Ic_Launcher.PNG", "");
  touch(art / "Sources-2024" / "Ic-Launcher.PNG", "");
  touch(art / "Sources-2024" / "Layout" / "Bad Name.xml", "");
  // Folders that begin with no type: nothing is judged, wherever they come
  // in the listing.
  const fs::path notes = temp / "Notes";
  touch(notes / "Images-Old" / "Bad Name.PNG", "");
  touch(notes / "Drawables" / "Bad Name.PNG", "");

  EXPECT_THAT(problemsFound(art), UnorderedElementsAreArray(std::vector<Judged>{
                                      {below(art, {"drawable-hdpi", "ic-launcher.png"}), BadCharacter, "-"},
                                      {below(art, {"sources-2024"}), NotAResourceType, "sources"},
                                  }));
  EXPECT_THAT(problemsFound(notes), IsEmpty());
  // A chosen folder named res is a root by its name.
  touch(temp / "res" / "Images-Old" / "Logo.png", "");
  EXPECT_EQ(problemsFound(temp / "res"),
            (std::vector<Judged>{{below(temp / "res", {"images-old"}), NotAResourceType, "images"}}));
}

TEST(LowerCaseFolderTreeCheckingAndroidNames, ReportsAgainOnASecondWalkWithTheSameListeners) {
  TempFolder temp;
  const fs::path res = temp / "res";
  touch(res / "Drawable" / "Bad Name.PNG", "");
  const std::vector<Judged> expected = {{below(res, {"drawable", "bad name.png"}), BadCharacter, " "}};
  ProblemRecorder problems;
  test::RecordingListener listener;

  for (int walk = 1; walk <= 2; ++walk) {
    SCOPED_TRACE(walk);
    problems.problems.clear();
    LowerCaseFolderTreeCheckingAndroidNames(res.string(), listener, problems);
    EXPECT_EQ(problems.problems, expected);
  }
  EXPECT_EQ(listener.renames.size(), 2u);  // the front end's listener heard the walks as ever

  // The check on its own, beside a listener of the caller's, walk after walk.
  AndroidNameCheck check(problems);
  ListenerFanOut both{&check, &listener};
  for (int walk = 1; walk <= 2; ++walk) {
    SCOPED_TRACE(walk);
    problems.problems.clear();
    LowerCaseFolderTree(res.string(), both);
    EXPECT_EQ(problems.problems, expected);
  }
}

TEST(LowerCaseFolderTreeCheckingAndroidNames, ReportsAnEntryThatTheListingYieldsAgainOnce) {
  TempFolder temp;
  const fs::path project = temp / "Project";
  touch(project / "Res" / "Drawable" / "Icon-1.PNG", "");
  touch(project / "Res" / "Drawable" / "Icon-2.PNG", "");
  touch(project / "Res" / "Images-Old" / "Logo.png", "");
  test::ReyieldingFileSystem fileSystem;

  const std::vector<Judged> problems = problemsFound(project, fileSystem);

  EXPECT_EQ(fileSystem.yieldedAgain, 6);  // every entry below the chosen folder
  EXPECT_THAT(problems, UnorderedElementsAreArray(std::vector<Judged>{
                            {below(project, {"res", "drawable", "icon-1.png"}), BadCharacter, "-"},
                            {below(project, {"res", "drawable", "icon-2.png"}), BadCharacter, "-"},
                            {below(project, {"res", "images-old"}), NotAResourceType, "images"},
                        }));
}

TEST(LowerCaseFolderTreeCheckingAndroidNames, JudgesFoldersLeftUnderATemporaryNameByTheNamesTheyGetBack) {
  // A run killed between the two steps of the folders' renames left them so.
  TempFolder temp;
  const fs::path project = temp / "Project";
  touch(project / ".rescase-fedcba9876543210-Res" / ".rescase-0123456789abcdef-Drawable" / "Bad Name.PNG", "");

  EXPECT_THAT(problemsFound(project), UnorderedElementsAreArray(std::vector<Judged>{
                                          {below(project, {"res", "drawable", "bad name.png"}), BadCharacter, " "},
                                      }));
}

#ifndef _WIN32
// Names that differ only in case need a volume that tells case apart.

TEST(LowerCaseFolderTreeCheckingAndroidNames, JudgesAFolderWhoseRenameWasRefusedByTheNameItKept) {
  TempFolder temp;
  const fs::path res = temp / "res";
  touch(res / "Drawable" / "Bad-Name.PNG", "");
  touch(res / "drawable" / "Other-Name.png", "");
  touch(res / "Layout" / "Res" / "Pictures-Old" / "x.png", "");  // a Res that stays is no root
  touch(res / "Layout" / "res" / "Images-Old" / "x.png", "");     // but a res at any depth is
  touch(res / "Layout" / "Main-View.xml", "");

  EXPECT_THAT(problemsFound(res), UnorderedElementsAreArray(std::vector<Judged>{
                                      {below(res, {"Drawable"}), AndroidRules().judgeResourceFolder("Drawable")->reason,
                                       "Drawable"},
                                      {below(res, {"drawable", "other-name.png"}), BadCharacter, "-"},
                                      {below(res, {"layout", "main-view.xml"}), BadCharacter, "-"},
                                      {below(res, {"layout", "res", "images-old"}), NotAResourceType, "images"},
                                  }));
  EXPECT_TRUE(fs::exists(res / "layout" / "Res" / "pictures-old"));
}

TEST(LowerCaseFolderTreeCheckingAndroidNames, TakesNoChosenFolderForARootByAFolderThatKeptItsCapitals) {
  TempFolder temp;
  touch(temp / "Drawable" / "Icon-1.PNG", "");
  touch(temp / "drawable", "");  // a file, which Drawable cannot replace
  touch(temp / "Sources-2024" / "Icon-2.PNG", "");

  EXPECT_THAT(problemsFound(temp.path()), IsEmpty());
  EXPECT_TRUE(fs::is_directory(temp / "Drawable"));
}
#endif

}  // namespace
}  // namespace rescase

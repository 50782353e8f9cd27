#include "android/names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <stdexcept>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

#include "tests/android/answering_file_system.h"
#include "tests/android/judged_problem.h"
#include "tests/android/scoped_environment.h"
#include "tests/support/recording_listener.h"
#include "tests/support/reyielding_file_system.h"
#include "tests/support/temp_tree.h"

namespace rescase {
namespace {

using test::ScopedEnvironment;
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
  std::vector<std::string> duplicates;  // "path after other", and whether the walk's names make it
  void AndroidProblemFound(const AndroidProblem& problem) override {
    problems.push_back({problem.path, problem.reason, problem.detail});
    if (problem.reason == DuplicateResource)
      duplicates.push_back(problem.path + " after " + problem.other + (problem.afterLowerCasing ? " (made)" : ""));
  }
};

ProblemRecorder recorded(const fs::path& folder, FileSystem& fileSystem = nativeFileSystem()) {
  ProblemRecorder problems;
  WalkListener silent;
  LowerCaseFolderTreeCheckingAndroidNames(folder.string(), silent, problems, fileSystem);
  return problems;
}

std::vector<Judged> problemsFound(const fs::path& folder, FileSystem& fileSystem = nativeFileSystem()) {
  return recorded(folder, fileSystem).problems;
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

TEST(LowerCaseFolderTreeCheckingAndroidNames, ReportsASettingTheBuildStopsOnOnceAtTheFirstRoot) {
  TempFolder temp;
  const fs::path project = temp / "Project";
  touch(project / "Notes" / "Sketches" / "Bad Name.PNG", "");
  touch(project / "App" / "res" / "drawable" / "Thumbs.db", "");  // the defaults still apply
  touch(project / "App" / "res" / "drawable" / "Bad Name.png", "");
  touch(project / "Lib" / "res" / "values" / "strings.xml", "");
  const ScopedEnvironment setting("ANDROID_AAPT_IGNORE", "*.bak:!");

  const std::vector<Judged> problems = problemsFound(project);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].reason, IgnoreSettingRejected);
  EXPECT_EQ(problems[0].detail, "*.bak:!");
  EXPECT_THAT(problems[0].path, testing::AnyOf(below(project, {"app", "res"}), below(project, {"lib", "res"})));
  EXPECT_EQ(problems[1], (Judged{below(project, {"app", "res", "drawable", "bad name.png"}), BadCharacter, " "}));

  EXPECT_THAT(problemsFound(project / "notes"), IsEmpty());  // no root, no word of Android
  touch(temp / "res" / "values" / "strings.xml", "");
  EXPECT_EQ(problemsFound(temp / "res"),
            (std::vector<Judged>{{(temp / "res").string(), IgnoreSettingRejected, "*.bak:!"}}));
}

#ifndef _WIN32
// Links, FIFOs and sockets need no privileges here.

// Some file systems' listings tell no kinds: every entry needs a stat.
class KindlessFileSystem final : public FileSystem {
 public:
  OpenedFolder openFolder(const std::string& folderText) override {
    return wrap(nativeFileSystem().openFolder(folderText));
  }

 private:
  class Listing final : public test::ForwardingListing {
   public:
    explicit Listing(std::unique_ptr<FolderListing> real) : ForwardingListing(std::move(real)) {}
    const Entry* next() override {
      const Entry* entry = ForwardingListing::next();
      if (!entry) return nullptr;
      kindless_ = {entry->name, Entry::Kind::Unknown};
      return &kindless_;
    }
    OpenedFolder openFolder(const Entry& entry) override { return wrap(ForwardingListing::openFolder(entry)); }

   private:
    Entry kindless_;
  };

  static OpenedFolder wrap(OpenedFolder opened) {
    if (opened.listing) opened.listing = std::make_unique<Listing>(std::move(opened.listing));
    return opened;
  }
};

void makeSocket(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.native().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socket, 0);
  EXPECT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ::close(socket);
}

// The build follows links, and passes over what is no regular file or
// folder at their end; the walk follows none.
TEST(LowerCaseFolderTreeCheckingAndroidNames, JudgesEntriesAsWhatTheBuildReadsThere) {
  test::AnsweringFileSystem dryRun(RenameResult::renamed());
  KindlessFileSystem kindless;
  for (FileSystem* fileSystem : {&nativeFileSystem(), static_cast<FileSystem*>(&dryRun),
                                 static_cast<FileSystem*>(&kindless)}) {
    SCOPED_TRACE(fileSystem == &dryRun ? "dry run" : fileSystem == &kindless ? "kinds unknown" : "run");
    TempFolder temp;
    const fs::path res = temp / "res", drawable = res / "drawable", elsewhere = temp / "Elsewhere";
    touch(elsewhere / "Art" / "Bad Name.png", "");
    touch(elsewhere / "Bad Name.png", "");
    fs::create_directories(drawable);
    fs::create_symlink(elsewhere / "Bad Name.png", drawable / "Link-To-File.PNG");
    fs::create_symlink(temp / "nowhere", drawable / "Broken-Link.png");
    fs::create_symlink(elsewhere / "Art", drawable / "Link-To-Folder.png");
    ASSERT_EQ(::mkfifo((drawable / "Fifo-Pipe.png").c_str(), 0600), 0);
    makeSocket(drawable / "Sock-Et.png");
    // Directly inside the root: a link to a folder is a resource folder,
    // and a link to a file, as a file, is not read.
    fs::create_symlink(elsewhere / "Art", res / "Images-Linked");
    fs::create_symlink(elsewhere / "Art", res / "drawable-hdpi-xhdpi");
    fs::create_symlink(temp / "nowhere", res / "Broken-Folder");
    fs::create_symlink(elsewhere / "Bad Name.png", res / "Linked-File");

    EXPECT_THAT(problemsFound(res, *fileSystem),
                UnorderedElementsAreArray(std::vector<Judged>{
                    {below(res, {"drawable", "link-to-file.png"}), BadCharacter, "-"},
                    {below(res, {"images-linked"}), NotAResourceType, "images"},
                    {below(res, {"drawable-hdpi-xhdpi"}), InvalidQualifiers, "xhdpi"},
                }));
    EXPECT_TRUE(fs::exists(elsewhere / "Art" / "Bad Name.png"));  // not followed for renaming
  }
}
#endif

// Pairs by the names they end with, a dry run's predicted ones included:
// each later file of a resource once, against the first, in its own root.
TEST(LowerCaseFolderTreeCheckingAndroidNames, ReportsTheDuplicateResourcesThatTheRunLeavesOrMakes) {
  test::AnsweringFileSystem dryRun(RenameResult::renamed());
  for (FileSystem* fileSystem : {&nativeFileSystem(), static_cast<FileSystem*>(&dryRun)}) {
    SCOPED_TRACE(fileSystem == &dryRun ? "dry run" : "run");
    TempFolder temp;
    const fs::path project = temp / "Project", res = project / "Res", res2 = project / "Lib" / "res";
    touch(res / "drawable" / "Icon.PNG", "");  // icon.png beside icon.jpg once lowered
    touch(res / "drawable" / "icon.jpg", "");
    touch(res / "Drawable-HDPI" / "logo.png", "");  // a type again, and the implied v4
    touch(res / "drawable-hdpi-v4" / "logo.webp", "");
    touch(res / "mipmap" / "star.png", "");  // one already before the run
    touch(res / "mipmap" / "star.webp", "");
    touch(res / "mipmap" / "star.xml", "");
    touch(res / "mipmap" / "star.png~", "");  // skipped by the build
    touch(res2 / "mipmap" / "star.png", "");  // another root: no pair
    touch(res / "values" / "star.xml", "");  // values are resources by their content
    touch(res / "values" / "star.old.xml", "");
    touch(res / "raw" / "Data.bin", "");
    touch(res / "raw" / "data_bin", "");

    const ProblemRecorder problems = recorded(project, *fileSystem);

    // The listing's order tells which of a pair comes second.
    const auto either = [](const std::string& a, const std::string& b, const char* made) {
      return testing::AnyOf(a + " after " + b + made, b + " after " + a + made);
    };
    const auto inRes = [&](std::string_view folder, std::string_view file) {
      return below(project, {"res", folder, file});
    };
    const std::string mipmap = below(project, {"res", "mipmap"}) + kSeparator;
    EXPECT_THAT(problems.duplicates,
                testing::UnorderedElementsAre(
                    either(inRes("drawable", "icon.png"), inRes("drawable", "icon.jpg"), " (made)"),
                    either(inRes("drawable-hdpi", "logo.png"), inRes("drawable-hdpi-v4", "logo.webp"), " (made)"),
                    testing::StartsWith(mipmap + "star."), testing::StartsWith(mipmap + "star.")));
    for (const Judged& problem : problems.problems) {
      if (problem.reason == DuplicateResource && problem.path.starts_with(mipmap)) {
        EXPECT_EQ(problem.detail, "mipmap/star");
      }
    }
    ASSERT_EQ(problems.duplicates.size(), 4u);
    std::set<std::string> firsts;  // both mipmap reports name the same first file
    for (const std::string& duplicate : problems.duplicates)
      if (duplicate.starts_with(mipmap)) {
        EXPECT_FALSE(duplicate.ends_with(" (made)"));
        firsts.insert(duplicate.substr(duplicate.find(" after ")));
      }
    EXPECT_EQ(firsts.size(), 1u);
  }
}

// Shaped like a real app's: the same names in many configurations, none of
// them one resource twice.
TEST(LowerCaseFolderTreeCheckingAndroidNames, FindsNoProblemInAResFolderShapedLikeARealApps) {
  TempFolder temp;
  const fs::path res = temp / "app" / "src" / "main" / "res";
  for (const char* values : {"values", "values-zh-rCN", "values-b+sr+Latn", "values-night", "values-v21", "values-land",
                             "values-sw600dp"})
    touch(res / values / "strings.xml", "");
  touch(res / "values" / "colors.xml", "");
  for (const char* drawable : {"drawable", "drawable-v24", "drawable-night", "drawable-ldrtl"}) {
    touch(res / drawable / "ic_star.xml", "");
    touch(res / drawable / "bg_card.xml", "");
  }
  for (const char* density : {"drawable-mdpi", "drawable-hdpi", "drawable-xhdpi", "drawable-xxhdpi", "drawable-xxxhdpi",
                              "drawable-hdpi-v21", "drawable-xhdpi-v21", "drawable-nodpi", "drawable-anydpi-v21"}) {
    touch(res / density / "ic_logo.png", "");
    touch(res / density / "btn_ok.9.png", "");
  }
  touch(res / "mipmap-anydpi-v26" / "ic_launcher.xml", "");
  touch(res / "mipmap-anydpi-v26" / "ic_launcher_round.xml", "");
  for (const char* density : {"mipmap-mdpi", "mipmap-hdpi", "mipmap-xhdpi", "mipmap-xxhdpi", "mipmap-xxxhdpi"}) {
    touch(res / density / "ic_launcher.png", "");
    touch(res / density / "ic_launcher_round.webp", "");
    touch(res / density / "ic_launcher_foreground.png", "");
  }
  for (const char* layout : {"layout", "layout-land", "layout-sw600dp", "layout-sw600dp-land", "layout-night-v27"})
    touch(res / layout / "activity_main.xml", "");
  touch(res / "font" / "roboto.ttf", "");
  touch(res / "font" / "roboto_family.xml", "");
  touch(res / "raw" / "intro.mp3", "");
  touch(res / "raw" / "licence", "");
  touch(res / "xml" / "backup_rules.xml", "");
  touch(res / "anim" / "fade_in.xml", "");
  touch(res / "animator" / "fade_in.xml", "");
  touch(res / "color" / "button_text.xml", "");
  touch(res / "color-night" / "button_text.xml", "");
  touch(res / "menu" / "main.xml", "");
  touch(res / "layout" / "main.xml", "");
  touch(res / "navigation" / "nav_graph.xml", "");
  touch(res / "drawable" / ".DS_Store", "");

  EXPECT_THAT(problemsFound(temp.path()), IsEmpty());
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

  // The check on its own, in front of a listener of the caller's, walk after walk.
  AndroidNameCheck check(problems, listener);
  for (int walk = 1; walk <= 2; ++walk) {
    SCOPED_TRACE(walk);
    problems.problems.clear();
    LowerCaseFolderTree(res.string(), check);
    EXPECT_EQ(problems.problems, expected);
  }
}

TEST(LowerCaseFolderTreeCheckingAndroidNames, LeavesAFolderWhoseEnteringTheFrontEndsListenerRefused) {
  // The fault ends res's level before Drawable is renamed or walked: the
  // check judges it by the name it keeps, in the res it heard left.
  struct RefusesEntering : WalkListener {
    std::string folderText;
    void FolderEntered(std::string_view entered, const FolderNames&) override {
      if (entered == folderText) throw std::runtime_error("refused");
    }
  };
  TempFolder temp;
  const fs::path project = temp / "Project";
  touch(project / "res" / "Drawable" / "Bad Name.PNG", "");
  RefusesEntering listener;
  listener.folderText = below(project, {"res", "Drawable"}) + kSeparator;
  ProblemRecorder problems;

  LowerCaseFolderTreeCheckingAndroidNames(project.string(), listener, problems);

  EXPECT_EQ(problems.problems, (std::vector<Judged>{{below(project, {"res", "Drawable"}),
                                                     AndroidRules().judgeResourceFolder("Drawable")->reason,
                                                     "Drawable"}}));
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

// The folders where a version-control system keeps a repository's own files:
// which names the walk leaves alone, what it lists of them, and that each is
// reported once.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rename/lower_case.h"
#include "rename/walk.h"
#include "tests/support/recording_listener.h"
#include "tests/support/reyielding_file_system.h"
#include "tests/support/temp_tree.h"

namespace rescase {
namespace {

using test::TempFolder;
using test::touch;
using test::treeListing;
using testing::ElementsAre;
using testing::UnorderedElementsAre;
using testing::IsEmpty;
namespace fs = std::filesystem;

// FolderEntered and EntryFinished replace RecordingListener's handling without calling it, so
// those reports stand only in the lists here, while pumpCalls still comes from the base.
struct SkipListener : test::RecordingListener {
  std::vector<std::string> entered;
  std::vector<std::string> skipped;
  std::vector<std::string> finished;

  void FolderEntered(std::string_view folderText, const FolderNames&) override { entered.emplace_back(folderText); }
  // Keeps the bare name without its folder, so entries of one name in different folders would look
  // alike here.
  void EntryFinished(std::string_view, std::string_view finalName, Entry::Kind) override {
    finished.emplace_back(finalName);
  }
  // Checks the reason of every skip as it arrives, which leaves the tests only the paths to
  // compare.
  void FolderSkipped(std::string_view path, SkipReason reason) override {
    EXPECT_EQ(reason, SkipReason::RepositoryMetadata);
    skipped.emplace_back(path);
  }
};

// One row of the table: a folder to make, and whether the walk must leave it alone.
struct FolderCase {
  const char* name;
  const char* holds;  // one more entry in the folder besides Inner.PNG; a folder when it ends with "/"
  bool skipped;
};

// Builds all rows in one tree and walks it once. A row of its own for each case lets equal names,
// such as the three CVS folders, stand side by side.
TEST(RepositoryFolder, IsSkippedByItsNameAndCvsByItsRootFile) {
  // The three CVS rows belong together: only a file named Root marks the folder, not a missing
  // Root and not a folder of that name.
  const std::vector<FolderCase> cases = {
      {".git", "", true},
      {".hg", "", true},
      {".svn", "", true},
      {"_darcs", "", true},
      {"CVS", "Root", true},
      {"CVS", "", false},
      {"CVS", "Root/", false},
      {".github", "", false},
      {"gitfiles", "", false},
      {"my.git", "", false},
      {".git.old", "", false},
      // Where names resolve without regard to case, these are the same folders.
      {".GIT", "", kNamesIgnoreCase},
      {"_Darcs", "", kNamesIgnoreCase},
      {"Cvs", "ROOT", kNamesIgnoreCase},
  };
  TempFolder temp;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The row folders are named with digits, which have no lower-case form to take, so their paths
    // still hold after the walk.
    const fs::path folder = temp / std::to_string(i) / cases[i].name;
    // The capitals of this file show whether the walk went inside.
    touch(folder / "Inner.PNG", "inner");
    const std::string holds = cases[i].holds;
    // "Root/" makes a folder, "Root" an empty file, and an empty text adds nothing.
    if (holds.ends_with('/'))
      fs::create_directories(folder / holds);
    else if (!holds.empty())
      touch(folder / holds, "");
  }
  SkipListener listener;

  LowerCaseFolderTree(temp.path().string(), listener);

  std::vector<std::string> expectedSkips;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const FolderCase& c = cases[i];
    const fs::path row = temp / std::to_string(i);
    // A skipped folder keeps its name and everything in it; another is lowered throughout. The
    // bare CVS row becomes "cvs/" with "cvs/inner.png=inner".
    const std::string kept = c.skipped ? c.name : lowerCaseForm(c.name);
    const std::string inner = c.skipped ? "Inner.PNG" : "inner.png";
    const std::string holds = c.skipped ? c.holds : lowerCaseForm(c.holds);
    std::vector<std::string> expected = {kept + "/", kept + "/" + inner + "=inner"};
    // A listed file reads name=content, so the empty Root file gives "CVS/Root=" and the folder
    // gives "cvs/root/".
    if (!holds.empty()) expected.push_back(kept + "/" + (holds.ends_with('/') ? holds : holds + "="));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(treeListing(row), expected) << c.name << " holding " << c.holds;
    if (c.skipped) expectedSkips.push_back((row / c.name).string());
  }
  // The order in which a file system lists the rows is not fixed, so both lists are sorted. A
  // folder reported twice would still make them differ.
  std::sort(listener.skipped.begin(), listener.skipped.end());
  std::sort(expectedSkips.begin(), expectedSkips.end());
  EXPECT_EQ(listener.skipped, expectedSkips);
}

TEST(RepositoryFolder, IsListedAndFinishedButNeverEntered) {
  TempFolder temp;
  touch(temp / ".git" / "HEAD", "ref: refs/heads/Main\n");
  touch(temp / ".git" / "refs" / "heads" / "Main", "0123\n");
  touch(temp / "A.PNG", "a");
  SkipListener listener;

  const WalkSummary summary = LowerCaseFolderTree(temp.path().string(), listener);

  // ".", "..", ".git" and "A.PNG": the folder's own entry, nothing inside it.
  EXPECT_EQ(listener.pumpCalls, 4);
  // The chosen folder is not reported as entered either, so the list is empty although the walk
  // ran.
  EXPECT_THAT(listener.entered, IsEmpty());
  EXPECT_THAT(listener.finished, UnorderedElementsAre(".git", "a.png"));
  EXPECT_THAT(listener.skipped, ElementsAre((temp / ".git").string()));
  // Only A.PNG counts as renamed, and a skip is not a refusal.
  EXPECT_EQ(summary.renamed, 1u);
  EXPECT_EQ(summary.refused, 0u);
}

TEST(RepositoryFolder, LinkFileNamedGitIsAnOrdinaryFile) {
  // A worktree or a submodule has a .git file that names the real folder.
  TempFolder temp;
  // The capital M in the content must survive: the walk changes names, not what files say.
  touch(temp / "Module" / ".git", "gitdir: ../.git/modules/Module\n");
  touch(temp / "Module" / "Icon.PNG", "icon");
  SkipListener listener;

  LowerCaseFolderTree(temp.path().string(), listener);

  EXPECT_THAT(treeListing(temp.path()),
              ElementsAre("module/", "module/.git=gitdir: ../.git/modules/Module\n", "module/icon.png=icon"));
  EXPECT_THAT(listener.skipped, IsEmpty());
}

TEST(RepositoryFolder, IsReportedOnceWhenTheListingYieldsItsParentAgain) {
  TempFolder temp;
  touch(temp / "Project" / ".git" / "HEAD", "ref: refs/heads/main\n");
  touch(temp / "Project" / "Build.Gradle", "gradle");
  test::ReyieldingFileSystem fileSystem;
  SkipListener listener;

  LowerCaseFolderTree(temp.path().string(), listener, fileSystem);

  // The skipped .git is not renamed, so it is not among those yielded again.
  EXPECT_EQ(fileSystem.yieldedAgain, 2);  // build.gradle and project
  EXPECT_THAT(listener.entered, ElementsAre(workingFolderText((temp / "Project").string())));
  // The path still says Project, since a folder is renamed only after its contents are done.
  EXPECT_THAT(listener.skipped, ElementsAre((temp / "Project" / ".git").string()));
  EXPECT_THAT(treeListing(temp.path()),
              ElementsAre("project/", "project/.git/", "project/.git/HEAD=ref: refs/heads/main\n",
                          "project/build.gradle=gradle"));
}

}  // namespace
}  // namespace rescase

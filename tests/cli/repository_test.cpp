// rescase-cli over a project in version control: the repository's own files
// stay as they were, and the skip is reported without failing the run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>

#include "tests/cli/run_cli.h"
#include "tests/support/temp_tree.h"

namespace rescase::test {
namespace {

using nlohmann::json;
using testing::ElementsAre;
using testing::HasSubstr;
namespace fs = std::filesystem;

struct GitRun {
  int status = -1;
  std::string out;
};

// Git with no settings but the test's own, so that the user's or the
// system's configuration cannot change what it writes.
GitRun git(const fs::path& repository, const std::string& arguments) {
  const std::string command = "GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null git -C '" + repository.string() + "'" +
                              " -c user.name=Tester -c user.email=tester@example.org -c init.defaultBranch=Main " +
                              arguments + " 2>&1";
  GitRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, got);
  const int status = ::pclose(pipe);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

// The listing of the tree without the repository's folder and its files.
std::vector<std::string> worktreeListing(const fs::path& root) {
  std::vector<std::string> lines = treeListing(root);
  std::erase_if(lines, [](const std::string& line) { return line.starts_with(".git/"); });
  return lines;
}

TEST(Repository, StaysAWorkingRepositoryWhileTheRestIsConverted) {
  TempFolder temp;
  const fs::path project = temp / "Project";
  touch(project / "App" / "Res" / "Drawable-HDPI" / "Icon.PNG", "icon");
  touch(project / "Build.Gradle", "gradle");
  ASSERT_EQ(git(project, "init -q").status, 0);
  ASSERT_EQ(git(project, "add -A").status, 0);
  ASSERT_EQ(git(project, "commit -q -m First").status, 0);
  ASSERT_EQ(git(project, "branch Feature-X").status, 0);  // refs/heads/Main and refs/heads/Feature-X
  const std::vector<std::string> repositoryBefore = treeListing(project / ".git");
  const GitRun logBefore = git(project, "log --format=%H%x20%s --all");
  ASSERT_EQ(logBefore.status, 0) << logBefore.out;

  const CliRun run = runCli({project.string()});

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "skipped: " + (project / ".git").string() + ": the repository's own files are never renamed\n");
  EXPECT_EQ(withoutTime(run.out), project.string() + ": renamed 5 (2 outside resource folders), refused 0, T s\n");
  EXPECT_EQ(treeListing(project / ".git"), repositoryBefore);
  const GitRun logAfter = git(project, "log --format=%H%x20%s --all");
  EXPECT_EQ(logAfter.status, 0) << logAfter.out;
  EXPECT_EQ(logAfter.out, logBefore.out);
  const GitRun status = git(project, "status --porcelain");
  EXPECT_EQ(status.status, 0) << status.out;
  EXPECT_THAT(status.out, HasSubstr("build.gradle"));  // the renamed files, as changes to the commit
  EXPECT_EQ(git(project, "rev-parse --verify -q Feature-X").status, 0);
  EXPECT_THAT(worktreeListing(project),
              ElementsAre("app/", "app/res/", "app/res/drawable-hdpi/", "app/res/drawable-hdpi/icon.png=icon",
                          "build.gradle=gradle"));
}

class RepositoryReport : public testing::TestWithParam<bool> {};

TEST_P(RepositoryReport, ListsEachSkippedFolderInTheJsonAndFailsNothing) {
  const bool dryRun = GetParam();
  TempFolder temp;
  const fs::path project = temp / "Project";
  touch(project / ".git" / "HEAD", "ref: refs/heads/Main\n");
  touch(project / "Lib" / ".hg" / "Store" / "00Changelog.I", "log");
  touch(project / "Lib" / "Icon.PNG", "icon");
  std::vector<std::string> arguments = {"--json", project.string()};
  if (dryRun) arguments.insert(arguments.begin(), "--dry-run");

  const CliRun run = runCli(arguments);

  EXPECT_EQ(run.status, 0);
  const std::string git = (project / ".git").string(), hg = (project / "Lib" / ".hg").string();
  EXPECT_THAT(linesOf(run.err), testing::UnorderedElementsAre(
                                    "skipped: " + git + ": the repository's own files are never renamed",
                                    "skipped: " + hg + ": the repository's own files are never renamed"));
  const json document = json::parse(run.out);
  const json& skipped = document["folders"][0]["skipped"];
  EXPECT_THAT(skipped, testing::UnorderedElementsAre(json{{"path", git}, {"reason", "repository_metadata"}},
                                                     json{{"path", hg}, {"reason", "repository_metadata"}}));
  EXPECT_EQ(document["folders"][0]["renamed"], 2);
  EXPECT_EQ(document["folders"][0]["refused"], 0);
  EXPECT_THAT(treeListing(project), testing::Contains(dryRun ? "Lib/.hg/Store/00Changelog.I=log"
                                                              : "lib/.hg/Store/00Changelog.I=log"));
}

INSTANTIATE_TEST_SUITE_P(Runs, RepositoryReport, testing::Bool(),
                         [](const auto& info) { return info.param ? "DryRun" : "Real"; });

}  // namespace
}  // namespace rescase::test

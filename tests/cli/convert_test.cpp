// rescase-cli converting real folders: its summary, its refusal lines and
// its exit status.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/cli/run_cli.h"
#include "tests/support/temp_tree.h"

namespace rescase::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
namespace fs = std::filesystem;

// Runs rescase-cli on small trees in temporary folders and checks three things together: what it
// prints on each stream, its exit status and the names left on disk. Two parameterized suites
// carry most cases: one repeats the same rename and refusal under different options, the other
// builds one refused entry per reason beside a file that must still be renamed. The remaining
// tests cover the order of verbose lines, several folders in one run and a fault in the middle of
// the walk. Times are replaced by "T" before any comparison.
void makeExampleTree(const fs::path& res) {
  touch(res / "Drawable-HDPI" / "Icon_Big.PNG", "icon");
  touch(res / "Values" / "Strings.XML", "strings");
}

TEST(Convert, RenamesEverythingBelowTheFolderAndPrintsOneSummaryLine) {
  TempFolder temp;
  const fs::path res = temp / "Res";
  makeExampleTree(res);

  const CliRun run = runCli({res.string()});

  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.err, IsEmpty());
  // Exactly one line, whatever it says; its text is checked next.
  ASSERT_THAT(linesOf(run.out), ElementsAre(testing::_));
  // Two folders and two files make 4. The folder given as the argument keeps its capital and is
  // not counted.
  EXPECT_EQ(withoutTime(run.out), res.string() + ": renamed 4, refused 0, T s\n");
  EXPECT_THAT(treeListing(res), ElementsAre("drawable-hdpi/", "drawable-hdpi/icon_big.png=icon", "values/",
                                            "values/strings.xml=strings"));
}

TEST(Convert, VerboseListsEachRenameBeforeTheRenameOfItsFolder) {
  TempFolder temp;
  const fs::path res = temp / "Res";
  makeExampleTree(res);
  const std::string folder = res.string() + "/";

  const CliRun run = runCli({"--verbose", res.string()});

  EXPECT_EQ(run.status, 0);
  std::vector<std::string> lines = linesOf(run.out);
  // Four renames and the summary. It is an ASSERT because back() and pop_back() below need a line
  // to be there.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(withoutTime(lines.back()), res.string() + ": renamed 4, refused 0, T s");
  lines.pop_back();
  // Compared without order, since the file system decides which of the two folders is listed
  // first.
  EXPECT_THAT(lines, UnorderedElementsAre(folder + "Drawable-HDPI/Icon_Big.PNG -> icon_big.png",
                                          folder + "Drawable-HDPI -> drawable-hdpi",
                                          folder + "Values/Strings.XML -> strings.xml", folder + "Values -> values"));
  // An absent line would give end(), which would still pass as the later of two; the check above
  // has made sure that all four are there.
  const auto position = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), folder + line); };
  // Contents go before their folder, so the old folder path printed for the file still exists when
  // the file is renamed.
  EXPECT_LT(position("Drawable-HDPI/Icon_Big.PNG -> icon_big.png"), position("Drawable-HDPI -> drawable-hdpi"));
  EXPECT_LT(position("Values/Strings.XML -> strings.xml"), position("Values -> values"));
}

// How much each option says of one run: one rename and one refusal, which
// standard error has whatever the option, since -q keeps only errors.
struct Telling {
  const char* label;
  std::vector<std::string> options;
  bool renamed;                    // the rename happened, not only foretold
  std::vector<std::string> out;    // "{res}" stands for the folder; the time as "T"
};

void PrintTo(const Telling& telling, std::ostream* out) { *out << telling.label; }

// Each case runs on a new tree, so a real conversion in one leaves the next its work.
class Options : public testing::TestWithParam<Telling> {};

TEST_P(Options, SayAsMuchAsTheyPromise) {
  const Telling& telling = GetParam();
  TempFolder temp;
  const fs::path res = temp / "Res";
  touch(res / "Icon.PNG", "icon");
  // Two files whose names differ only in case make the one refusal. This needs a file system that
  // tells capitals from small letters, or the second touch would hit the first file.
  touch(res / "A.png", "capital");
  touch(res / "a.png", "lower");
  std::vector<std::string> arguments = telling.options;
  arguments.push_back(res.string());

  const CliRun run = runCli(arguments);

  // The status is 1 for dry runs as well: a refusal that is only foretold counts like a real one.
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> expected;
  // Takes each line by value, because the parameter is const and the placeholder is replaced in
  // the copy.
  for (std::string line : telling.out) {
    if (const std::size_t at = line.find("{res}"); at != std::string::npos) line.replace(at, 5, res.string());
    expected.push_back(line);
  }
  EXPECT_EQ(linesOf(withoutTime(run.out)), expected);
  // The same two lines for every option, -q and -n included.
  EXPECT_THAT(linesOf(run.err), ElementsAre("refused: " + res.string() + "/A.png -> a.png: a different entry already holds the name",
                                            refusalAdvice(1)));
  EXPECT_EQ(fs::exists(res / "icon.png"), telling.renamed);
}

// "-vn" prints what "-n" does, since a dry run lists its renames anyway. In "-vq" the later letter
// wins, so nothing goes to standard output.
INSTANTIATE_TEST_SUITE_P(
    ShortAndLong, Options,
    testing::Values(
        Telling{"None", {}, true, {"{res}: renamed 1, refused 1, T s"}},
        Telling{"Quiet", {"-q"}, true, {}},
        Telling{"QuietLong", {"--quiet"}, true, {}},
        Telling{"Verbose", {"-v"}, true, {"{res}/Icon.PNG -> icon.png", "{res}: renamed 1, refused 1, T s"}},
        Telling{"DryRun", {"-n"}, false,
                {"{res}/Icon.PNG -> icon.png", "{res}: would rename 1, would refuse 1, T s (dry run)"}},
        Telling{"Bundled", {"-vn"}, false,
                {"{res}/Icon.PNG -> icon.png", "{res}: would rename 1, would refuse 1, T s (dry run)"}},
        Telling{"LastOfVerboseAndQuietCounts", {"-vq"}, true, {}}),
    [](const auto& info) { return info.param.label; });

// One reason for a refusal. The build function may add just one entry that is refused and nothing
// else that needs a rename, because the test expects the counts 1 and 1.
struct RefusalCase {
  const char* label;
  std::function<void(const fs::path& res)> build;
  std::string refusedLine;  // after "refused: " and the folder text
};

// Without this a failure message would show the struct as bytes, as GoogleTest cannot print a
// std::function.
void PrintTo(const RefusalCase& refusal, std::ostream* out) { *out << refusal.label; }

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, GoesToStandardErrorAsOneLineAndTheExitStatusIsOne) {
  // Run as an unprivileged user, for whom a read-only folder is one.
  TempFolder temp;
  const fs::path res = temp / "Res";
  touch(res / "Other.PNG", "other");
  // Builds before the tree is handed over, while the test's own user can still write everywhere in
  // it.
  GetParam().build(res);
  handToUnprivileged(temp.path());

  const CliRun run = runCli({res.string()}, {.asUnprivileged = true});

  EXPECT_EQ(run.status, 1);
  // One line for the refusal and one with the advice, in this order, and nothing more.
  EXPECT_THAT(linesOf(run.err), ElementsAre("refused: " + res.string() + "/" + GetParam().refusedLine, refusalAdvice(1)));
  // The one rename is Other.PNG, which shows that a refusal does not stop the rest of the folder.
  EXPECT_THAT(withoutTime(run.out), HasSubstr(": renamed 1, refused 1, T s\n"));
  EXPECT_THAT(treeListing(res), Contains("other.png=other"));
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, Refusal,
    testing::Values(
        RefusalCase{"NameTaken",
                    [](const fs::path& res) {
                      touch(res / "A.png", "capital");
                      touch(res / "a.png", "lower");
                    },
                    "A.png -> a.png: a different entry already holds the name"},
        RefusalCase{"NotUtf8", [](const fs::path& res) { touch(res / "\xC4X.png", "latin-1"); },
                    "\xC4X.png: not valid UTF-8"},
        RefusalCase{"PermissionDenied",
                    [](const fs::path& res) {
                      // The folder's own name is lower case, so that it adds no rename to the
                      // count.
                      fs::create_directory(res / "locked");
                      touch(res / "locked" / "Inner.PNG", "inner");
                      // Read and execute let the program list and enter the folder, but a rename
                      // needs write permission on the folder that holds the name. Set last, after
                      // the file inside has been made.
                      fs::permissions(res / "locked", fs::perms::owner_read | fs::perms::owner_exec);
                    },
                    "locked/Inner.PNG -> inner.png: permission denied"},
        RefusalCase{"CannotList",
                    [](const fs::path& res) {
                      touch(res / "sealed" / "Inner.PNG", "inner");
                      // Without read permission the folder cannot be listed, so the refusal names
                      // the folder, not Inner.PNG, which the program never gets to see.
                      fs::permissions(res / "sealed", fs::perms::none);
                    },
                    "sealed: cannot be listed: Permission denied"}),
    [](const auto& info) { return info.param.label; });

TEST(Convert, ConvertsTheFoldersInTurnAndExitsWithTheWorstStatus) {
  TempFolder temp;
  touch(temp / "First" / "A.png", "capital");
  touch(temp / "First" / "a.png", "lower");
  touch(temp / "Second" / "B.PNG", "b");

  const CliRun run = runCli({(temp / "First").string(), (temp / "Second").string()});

  // The second folder alone would give 0; the refusal in the first one decides the status of the
  // whole run.
  EXPECT_EQ(run.status, 1);
  // The summaries come in the order of the arguments, one for each folder with its own counts.
  EXPECT_THAT(linesOf(withoutTime(run.out)),
              ElementsAre((temp / "First").string() + ": renamed 0, refused 1, T s",
                          (temp / "Second").string() + ": renamed 1, refused 0, T s"));
  EXPECT_TRUE(fs::exists(temp / "Second" / "b.png"));
}

TEST(Convert, AFailingLevelIsReportedAndTheRestOfTheTreeIsConverted) {
  // With few file descriptors, opening a deep level runs out of them: a
  // fault of the walk, not a folder that cannot be listed.
  TempFolder temp;
  const fs::path res = temp / "Res";
  fs::path deep = res;
  // Builds Level1/Level2 and so on down to Level12, each inside the one before.
  for (int level = 1; level <= 12; ++level) deep /= "Level" + std::to_string(level);
  touch(deep / "Deep.PNG", "deep");
  touch(res / "Top.PNG", "top");

  // The limit of 8 covers the standard streams too, so it is well below the twelve nested levels.
  const CliRun run = runCli({res.string()}, {.maxOpenFiles = 8});

  // Not 2, which is for a bad argument: the folder itself could be read and the fault came during
  // the walk.
  EXPECT_EQ(run.status, 1);
  // The level that could not be opened, and the system's words for why.
  EXPECT_THAT(linesOf(run.err), ElementsAre(testing::AllOf(testing::StartsWith("rescase-cli: " + res.string() + "/Level1/"),
                                                           HasSubstr(": open Level"),
                                                           testing::EndsWith(": Too many open files"))));
  // The level counts as an unreadable folder, not as a refusal, which is why standard error has no
  // advice line.
  EXPECT_THAT(withoutTime(run.out), HasSubstr(", refused 0, unreadable folders 1, T s\n"));
  const std::vector<std::string> listing = treeListing(res);
  EXPECT_THAT(listing, Contains("top.png=top"));
  // Level1 lies above the level that failed and is still renamed, so a fault below does not hold
  // up the folders around it.
  EXPECT_THAT(listing, Contains("level1/"));
  // The file lies below the failed level and keeps its name. Only the end of its path is compared,
  // so the test does not depend on which level ran out of descriptors.
  EXPECT_THAT(listing, Contains(testing::EndsWith("/Deep.PNG=deep")));
}

}  // namespace
}  // namespace rescase::test

// rescase-cli over a resource tree whose names the Android build would still
// reject after the conversion: reported, counted, and failing the run only
// when asked to.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>

#include "tests/cli/run_cli.h"
#include "tests/support/temp_tree.h"

namespace rescase::test {
namespace {

using nlohmann::json;
using testing::UnorderedElementsAreArray;
namespace fs = std::filesystem;

// Runs rescase-cli on temporary resource trees and holds its standard error, its JSON and its
// summary line to one list of expected problems. makeResourceTree builds the tree and returns that
// list in lower-cased names; lines() and objects() turn it into the text and the JSON form, so
// both outputs are checked against the same data. Dry runs are compared with the same list as real
// ones, because they report final names while the tree must stay as it was. The later tests build
// whole app projects, where the place of a file decides whether its name is checked, kept or just
// lower-cased.
struct Expected {
  std::string path, reason, detail, words;
};

// A res folder with one name for each rule and the names the build skips;
// what the check says of it, in final names.
std::vector<Expected> makeResourceTree(const fs::path& res) {
  // Breaks the character rule twice, with a space and with '-', yet one problem is expected, for
  // the first of them.
  touch(res / "Drawable-HDPI" / "Bad Name-1.PNG", "");
  // Has no capitals, so it is reported without being renamed: a name can be a problem although the
  // conversion leaves it alone.
  touch(res / "Drawable-HDPI" / "2x.png", "");
  touch(res / "Drawable-HDPI" / "Icon.PNG.bak", "");
  // The extra dot of a nine-patch image (.9.png) is no problem. This file and .DS_Store are
  // renamed but must not appear in the list.
  touch(res / "Drawable-HDPI" / "Btn_OK.9.PNG", "");
  touch(res / "Drawable-HDPI" / ".DS_Store", "");
  // In a values folder the '-' of a file name is not reported, unlike in a drawable folder.
  touch(res / "Values-ZH-rCN" / "Strings-Main.XML", "");
  touch(res / "Layout" / "New.xml", "");
  touch(res / "Raw" / "Intro.MP3", "");
  // The folder is reported once, for itself; Logo.png in it gets no problem of its own.
  touch(res / "Images-HDPI" / "Logo.png", "");
  const std::string drawable = (res / "drawable-hdpi").string() + "/";
  return {
      {drawable + "bad name-1.png", "bad_character", " ", "' ' is not allowed in a resource name (only a-z, 0-9 and _)"},
      {drawable + "2x.png", "bad_start", "2", "a resource name must start with a letter or _, not '2'"},
      {drawable + "icon.png.bak", "bad_extension", ".bak", "this folder's type does not take the extension .bak"},
      {(res / "layout" / "new.xml").string(), "java_keyword", "new", "'new' is a Java keyword"},
      {(res / "images-hdpi").string(), "not_a_resource_type", "images",
       "'images' is not a resource type: the build skips this folder and all in it without a word, so none of it "
       "reaches the app"},
  };
}

// The lines in the order they come in: by path, whatever order the file
// system lists the names in.
std::vector<std::string> lines(std::vector<Expected> problems) {
  // Works on its own copy, so the caller's list keeps its order. For the tree above the order
  // becomes 2x.png, bad name-1.png, icon.png.bak, images-hdpi, layout/new.xml.
  std::sort(problems.begin(), problems.end(), [](const Expected& a, const Expected& b) { return a.path < b.path; });
  std::vector<std::string> result;
  for (const Expected& problem : problems) result.push_back("android: " + problem.path + ": " + problem.words);
  return result;
}

std::vector<json> objects(const std::vector<Expected>& problems) {
  // The words are left out because the JSON has only path, reason and detail here. The order is
  // that of the list, not sorted, so callers compare without regard to order.
  std::vector<json> result;
  for (const Expected& problem : problems)
    result.push_back({{"path", problem.path}, {"reason", problem.reason}, {"detail", problem.detail}});
  return result;
}

TEST(AndroidNames, EachGetsALineAndTheCountAndFailsTheRunOnlyWhenStrict) {
  TempFolder temp;
  const fs::path res = temp / "res", clean = temp / "Clean";
  const std::vector<Expected> problems = makeResourceTree(res);
  touch(clean / "Drawable" / "Icon.PNG", "");

  const CliRun converted = runCli({res.string()});

  // Problems alone do not change the exit status; only --strict makes them count.
  EXPECT_EQ(converted.status, 0);
  EXPECT_EQ(linesOf(converted.err), lines(problems));
  // The 13 renames are five folders and eight files; 2x.png is lower case already. The folder
  // given as the argument is not counted.
  EXPECT_EQ(withoutTime(converted.out),
            res.string() + ": renamed 13, refused 0, android problems 5, T s\n");
  EXPECT_TRUE(fs::exists(res / "drawable-hdpi" / "btn_ok.9.png"));

  // Converted once, the names stay as they are and the build would still
  // reject them.
  const CliRun strict = runCli({"--strict", res.string(), clean.string()});

  EXPECT_EQ(strict.status, 1);
  // Equal to the first run's text: the problems carry final names, so it does not matter that the
  // names are now converted, and the clean folder adds no line.
  EXPECT_EQ(strict.err, converted.err);
  // The two renames are Drawable and Icon.PNG. A folder without problems has no "android problems"
  // part in its summary.
  EXPECT_THAT(linesOf(withoutTime(strict.out)),
              testing::ElementsAre(res.string() + ": renamed 0, refused 0, android problems 5, T s",
                                   clean.string() + ": renamed 2, refused 0, T s"));
  // The 1 above came from the problems in res, since --strict alone leaves a clean folder at 0.
  EXPECT_EQ(runCli({"--strict", clean.string()}).status, 0);
}

TEST(AndroidNames, AreListedInTheJsonAndADryRunPredictsThem) {
  TempFolder temp;
  const fs::path res = temp / "res";
  const std::vector<Expected> problems = makeResourceTree(res);
  const std::vector<std::string> before = treeListing(res);

  const CliRun predicted = runCli({"--dry-run", "--json", res.string()});

  EXPECT_EQ(predicted.status, 0);
  // Checked before the real run below, which changes the tree and must then report the same
  // problems.
  EXPECT_EQ(treeListing(res), before);
  // With --json the text lines still go to standard error, so standard output stays pure JSON for
  // the parser.
  EXPECT_EQ(linesOf(predicted.err), lines(problems));
  EXPECT_THAT(json::parse(predicted.out)["folders"][0]["android_problems"],
              UnorderedElementsAreArray(objects(problems)));

  const CliRun converted = runCli({"--json", "--strict", res.string()});

  // Nothing was refused here, so the 1 comes from --strict, which works with --json too.
  EXPECT_EQ(converted.status, 1);
  EXPECT_THAT(json::parse(converted.out)["folders"][0]["android_problems"],
              UnorderedElementsAreArray(objects(problems)));
}

TEST(AndroidNames, OfAWholeAppRepositoryAreOnlyThoseInItsResourceFolders) {
  TempFolder temp;
  const fs::path repository = temp / "MyApp";
  const fs::path main = repository / "app" / "src" / "main";
  touch(main / "res" / "Drawable-HDPI" / "Ic-Launcher.PNG", "");
  // Lies one folder deeper than a resource file does, so neither its '-' nor the folder named
  // Layout inside Drawable gives a problem.
  touch(main / "res" / "Drawable" / "Layout" / "Icon-Old.png", "");
  // A folder named layout, like the one named raw below, is not a resource folder unless it lies
  // in res. Otherwise the .kt extension and the '-' in Intro-Video.MP4 would both be reported.
  touch(main / "java" / "com" / "example" / "layout" / "MainView.kt", "");
  touch(main / "assets" / "raw" / "Intro-Video.MP4", "");
  touch(repository / "Build.Gradle", "");
  const std::vector<std::string> before = treeListing(repository);

  const CliRun predicted = runCli({"--dry-run", repository.string()});

  EXPECT_EQ(predicted.status, 0);
  EXPECT_EQ(treeListing(repository), before);
  EXPECT_THAT(linesOf(predicted.err),
              testing::ElementsAre("android: " + (main / "res" / "drawable-hdpi" / "ic-launcher.png").string() +
                                   ": '-' is not allowed in a resource name (only a-z, 0-9 and _)"));
  // A dry run prints the foreseen renames first, so the summary is the last line.
  EXPECT_THAT(linesOf(withoutTime(predicted.out)).back(), testing::HasSubstr(", android problems 1, T s (dry run)"));
}

// A module as a build finds it: outside its resource folders, the files a
// build looks up by their exact name keep them; in them, all is converted.
TEST(AndroidProject, KeepsItsBuildFilesOutsideResourceFoldersAndCountsTheRenamesThere) {
  TempFolder temp;
  const fs::path project = temp / "MyApp", main = project / "app" / "src" / "main";
  // Each file has its own content, so the listing at the end shows which file ended up under which
  // name.
  touch(main / "java" / "com" / "example" / "MainActivity.java", "class");
  // The one rename outside the resource folders: a source file is not kept for its extension, and
  // this name differs from the kept MainActivity.java in that its extension has capitals.
  touch(main / "java" / "com" / "example" / "Util.KT", "kotlin");
  touch(main / "AndroidManifest.xml", "manifest");
  touch(main / "cpp" / "CMakeLists.txt", "cmake");
  touch(main / "jni" / "Android.mk", "mk");
  touch(main / "jni" / "Application.mk", "mk");
  touch(main / "res" / "Drawable" / "Icon.PNG", "icon");
  touch(main / "res" / "Raw" / "CMakeLists.txt", "data");  // in a resource folder: a resource like any
  const std::string kept = "a build finds this file by its exact name, outside resource folders";

  // The dry run has to come first, while there is still something to rename; it must foretell the
  // counts and the kept files of the real run.
  for (const bool dryRun : {true, false}) {
    const CliRun run = runCli(dryRun ? std::vector<std::string>{"-n", project.string()}
                                     : std::vector<std::string>{project.string()});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(linesOf(run.err),
              (std::vector<std::string>{"kept: " + (main / "AndroidManifest.xml").string() + ": " + kept,
                                        "kept: " + (main / "cpp" / "CMakeLists.txt").string() + ": " + kept,
                                        "kept: " + (main / "java" / "com" / "example" / "MainActivity.java").string() +
                                            ": " + kept,
                                        "kept: " + (main / "jni" / "Android.mk").string() + ": " + kept,
                                        "kept: " + (main / "jni" / "Application.mk").string() + ": " + kept}))
        << "sorted by path, whatever the listing's order";
    // The five are util.kt outside, and drawable, icon.png, raw and cmakelists.txt inside res.
    // Kept files count neither as renamed nor as refused, so the exit status stays 0.
    EXPECT_THAT(linesOf(withoutTime(run.out)).back(),
                testing::HasSubstr(dryRun ? ": would rename 5 (1 outside resource folders), would refuse 0"
                                          : ": renamed 5 (1 outside resource folders), refused 0"));
  }
  // A superset, because the listing also has a line for each folder, which is of no interest here.
  EXPECT_THAT(treeListing(project),
              testing::IsSupersetOf({"app/src/main/AndroidManifest.xml=manifest", "app/src/main/cpp/CMakeLists.txt=cmake",
                                     "app/src/main/java/com/example/MainActivity.java=class",
                                     "app/src/main/java/com/example/util.kt=kotlin", "app/src/main/jni/Android.mk=mk",
                                     "app/src/main/jni/Application.mk=mk", "app/src/main/res/drawable/icon.png=icon",
                                     "app/src/main/res/raw/cmakelists.txt=data"}));

  // Its res folder chosen, nothing is outside one.
  touch(main / "res" / "Values" / "Strings.XML", "strings");
  // Only Values and Strings.XML are left to rename, since the loop converted the rest. The summary
  // has no "outside resource folders" part when that count would be zero.
  EXPECT_EQ(withoutTime(runCli({(main / "res").string()}).out), (main / "res").string() + ": renamed 2, refused 0, T s\n");
}

TEST(AndroidNames, ADryRunReportsTheDuplicateResourceThatTheRunWouldMake) {
  TempFolder temp;
  const fs::path res = temp / "res";
  // The two names differ in their extension, so lower-casing causes no clash on disk and nothing
  // is refused. They clash only as resources, whose name leaves the extension out: both are
  // drawable/icon.
  touch(res / "drawable" / "Icon.PNG", "");
  touch(res / "drawable" / "icon.jpg", "");
  const std::vector<std::string> before = treeListing(res);

  const CliRun predicted = runCli({"--dry-run", "--json", res.string()});

  EXPECT_EQ(predicted.status, 0);
  EXPECT_EQ(treeListing(res), before);
  const json problems = json::parse(predicted.out)["folders"][0]["android_problems"];
  ASSERT_EQ(problems.size(), 1u);
  // The build stops on the one it reads second, as the listing has them.
  const std::string png = (res / "drawable" / "icon.png").string(), jpg = (res / "drawable" / "icon.jpg").string();
  // The file system may list the two in either order, so the test takes the reported one as second
  // and expects the other as the first.
  const bool pngSecond = problems[0]["path"] == png;
  const std::string second = pngSecond ? png : jpg, first = pngSecond ? jpg : png;
  // Compares the whole object, so a missing or an extra key fails too. The flag after_lower_casing
  // tells a clash that the conversion makes from one that was there before.
  EXPECT_EQ(problems[0], (json{{"path", second}, {"reason", "duplicate_resource"}, {"detail", "drawable/icon"},
                               {"other", first}, {"after_lower_casing", true}}));
  EXPECT_THAT(linesOf(predicted.err),
              testing::ElementsAre("android: " + second + ": after lower-casing, this file is the resource "
                                   "'drawable/icon', as " + first + " is: the build stops on it with \"Duplicate "
                                   "resources\""));

  // The run makes it, and a second run finds it there from the start.
  EXPECT_THAT(linesOf(runCli({res.string()}).err), testing::ElementsAre(testing::HasSubstr("after lower-casing")));
  // Both names are lower case on disk by now, so the message no longer blames the conversion.
  EXPECT_THAT(linesOf(runCli({res.string()}).err),
              testing::ElementsAre(testing::HasSubstr(": this file is the resource 'drawable/icon', as ")));
}

}  // namespace
}  // namespace rescase::test

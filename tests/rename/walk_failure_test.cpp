// Failures inside the walk: each failing level is reported once, with its
// folder and the fault's words, and the rest of the tree is still converted.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "faulty_file_system.h"
#include "lower_case.h"
#include "recording_listener.h"
#include "temp_tree.h"
#include "walk.h"

namespace rescase {
namespace {

using test::FaultyFileSystem;
using test::RecordingListener;
using test::TempFolder;
using test::touch;
using test::treeListing;
using testing::ElementsAre;
namespace fs = std::filesystem;

TEST(WalkFailure, EndsOnlyTheFailingLevelAndConvertsTheRest) {
  TempFolder temp;
  const fs::path res = temp / "res";
  for (const char* file : {"Top.PNG", "L1/One.PNG", "L1/L2/Two.PNG", "L1/L2/L3/A.PNG", "L1/L2/L3/B.PNG",
                           "L1/L2/L3/C.PNG", "L1/L2/L3/L4/Deep.PNG", "L1/Side/S.PNG"})
    touch(res / file, file);
  FaultyFileSystem fileSystem;
  RecordingListener listener;
  const std::string depth3 = workingFolderText((res / "L1" / "L2" / "L3").string());
  int callsAtDepth3 = 0;
  listener.onPump = [&] {
    // ".", ".." and one entry pass; the failure comes before the fourth.
    if (fileSystem.currentFolder == depth3 && ++callsAtDepth3 == 4) throw std::runtime_error("injected");
  };

  const WalkSummary summary = LowerCaseFolderTree(res.string(), listener, fileSystem);

  EXPECT_THAT(listener.failedLevels, ElementsAre(depth3 + ": injected"));
  EXPECT_EQ(summary.failedLevels, 1u);
  // L3 keeps the capitals of the entries it did not reach, and is renamed itself.
  int unconverted = 0;
  for (const auto& entry : fs::directory_iterator(res / "l1" / "l2" / "l3"))
    unconverted += entry.path().filename().string() != lowerCaseForm(entry.path().filename().string());
  EXPECT_GE(unconverted, 1);
  for (const char* file : {"top.png", "l1/one.png", "l1/l2/two.png", "l1/side/s.png"})
    EXPECT_TRUE(fs::exists(res / file)) << file;
}

TEST(WalkFailure, ShowsTheMessageOnceForEachFailingLevel) {
  TempFolder temp;
  touch(temp / "A" / "X.PNG", "ax");
  touch(temp / "B" / "Y.PNG", "by");
  FaultyFileSystem fileSystem;
  RecordingListener listener;
  listener.onPump = [&] {
    if (fileSystem.currentFolder != temp.path().string() + kSeparator) throw std::bad_alloc();
  };

  const WalkSummary summary = LowerCaseFolderTree(temp.path().string(), listener, fileSystem);

  EXPECT_EQ(listener.failedLevels.size(), 2u);
  EXPECT_EQ(summary.failedLevels, 2u);
  EXPECT_THAT(treeListing(temp.path()), ElementsAre("a/", "a/X.PNG=ax", "b/", "b/Y.PNG=by"));
}

}  // namespace
}  // namespace rescase

// Failures inside the walk: each failing level is reported once, with its
// folder and the fault's words, and the rest of the tree is still converted;
// every folder entered is left once, whatever ended it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>

#include "rename/lower_case.h"
#include "rename/walk.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/listener_fan_out.h"
#include "tests/support/recording_listener.h"
#include "tests/support/temp_tree.h"

namespace rescase {
namespace {

using test::FaultyFileSystem;
using test::ListenerFanOut;
using test::RecordingListener;
using test::TempFolder;
using test::touch;
using test::treeListing;
using testing::ElementsAre;
using testing::IsEmpty;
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

#ifndef _WIN32
TEST(WalkFailure, ReportsAFolderThatCannotBeListedAndKeepsItsNameOnceForEach) {
  TempFolder temp;
  fs::create_directory(temp / "Sealed");
  touch(temp / "sealed", "taken");  // names differing only in case need a volume that tells case apart
  FaultyFileSystem fileSystem;
  fileSystem.unlisted = {workingFolderText((temp / "Sealed").string())};
  RecordingListener listener;

  const WalkSummary summary = LowerCaseFolderTree(temp.path().string(), listener, fileSystem);

  EXPECT_EQ(summary.refused, 2u);
  std::vector<RefusalReason> reasons;
  for (const Refusal& refusal : listener.refusals) {
    EXPECT_EQ(refusal.path, (temp / "Sealed").string());
    reasons.push_back(refusal.reason);
  }
  EXPECT_THAT(reasons, testing::UnorderedElementsAre(RefusalReason::NameTaken, RefusalReason::CannotList));
}
#endif

// A listener beside the recording one that throws on entering or leaving a
// chosen folder.
struct ThrowingListener : RecordingListener {
  std::string failsEntering, failsLeaving;
  void FolderEntered(std::string_view folderText, const FolderNames& names) override {
    if (folderText == failsEntering) throw std::runtime_error("entering");
    RecordingListener::FolderEntered(folderText, names);
  }
  void FolderLeft(std::string_view folderText, std::string_view finalName) override {
    RecordingListener::FolderLeft(folderText, finalName);
    if (folderText == failsLeaving) throw std::runtime_error("leaving");
  }
};

enum class Ending { FaultInListing, FaultInRename, Stop, ListenerThrowsOnEntering, ListenerThrowsOnLeaving };

struct EndingCase {
  const char* label;
  Ending ending;
  // The final names of A/B/C, A/B and A, in the order they are left.
  std::vector<std::string> finalNames;
  friend void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.label; }
};

class FolderLeft : public testing::TestWithParam<EndingCase> {};

TEST_P(FolderLeft, ComesOnceForEachFolderEnteredUnderTheNameItEndsWith) {
  TempFolder temp;
  touch(temp / "A" / "B" / "C" / "X.PNG", "x");
  const std::string a = workingFolderText((temp / "A").string());
  const std::string b = a + "B" + kSeparator, c = b + "C" + kSeparator;
  FaultyFileSystem fileSystem;
  RecordingListener listener;
  ThrowingListener thrower;
  ListenerFanOut throwerFirst{&thrower, &listener}, throwerSecond{&listener, &thrower};
  WalkListener* heard = &throwerFirst;
  switch (GetParam().ending) {
    case Ending::FaultInListing:
      listener.onPump = [&] {
        if (fileSystem.currentFolder == c) throw std::runtime_error("injected");
      };
      break;
    case Ending::FaultInRename: fileSystem.failingRenames = {"C"}; break;
    case Ending::Stop:
      listener.onPump = [&] { listener.stop = fileSystem.currentFolder == c; };
      break;
    case Ending::ListenerThrowsOnEntering:
      // The one that heard it entered before the other threw hears it left.
      thrower.failsEntering = c;
      heard = &throwerSecond;
      break;
    case Ending::ListenerThrowsOnLeaving: thrower.failsLeaving = c; break;
  }

  LowerCaseFolderTree(temp.path().string(), *heard, fileSystem);

  const std::vector<std::string>& names = GetParam().finalNames;
  EXPECT_THAT(listener.leftFolders, ElementsAre(c + " -> " + names[0], b + " -> " + names[1], a + " -> " + names[2]));
  for (const RecordingListener* each : std::initializer_list<const RecordingListener*>{&listener, &thrower}) {
    EXPECT_THAT(each->openFolders, IsEmpty());
    EXPECT_THAT(each->misplacedLeaves, IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, FolderLeft,
    testing::Values(EndingCase{"fault_in_the_listing", Ending::FaultInListing, {"c", "b", "a"}},
                    // The fault ends B's level before it can rename C.
                    EndingCase{"fault_in_the_folder_rename", Ending::FaultInRename, {"C", "b", "a"}},
                    EndingCase{"stop", Ending::Stop, {"C", "B", "A"}},
                    EndingCase{"listener_throws_on_entering", Ending::ListenerThrowsOnEntering, {"C", "b", "a"}},
                    EndingCase{"listener_throws_on_leaving", Ending::ListenerThrowsOnLeaving, {"c", "b", "a"}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace rescase

// The walk over entries that an earlier run left under a temporary name: on
// a volume that tells case apart and on exFAT, which does not, so that a
// lower-case name that is taken takes the old name with it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rename/lower_case.h"
#include "rename/temporary_name.h"
#include "rename/walk.h"
#include "tests/support/recording_listener.h"
#include "tests/support/temp_tree.h"
#include "tests/support/volumes.h"

namespace rescase {
namespace {

using test::RecordingListener;
using test::touch;
using test::treeListing;
using test::Volume;
using testing::IsEmpty;
using testing::UnorderedElementsAreArray;
namespace fs = std::filesystem;

// The fixed number gives the same temporary path on every call, so the set-up and the expectations
// agree on it. The result can be more than one path component, as for the long name below.
std::string parked(std::string_view oldName) { return parkingFor(oldName, 0x5eed5eed5eed5eed).path(); }

std::string described(const Refusal& refusal) {
  return refusal.path + " -> " + refusal.lowerCaseName + ": " + std::to_string(int(refusal.reason)) + " " +
         refusal.detail;
}

// Expected lines go through described() as well, so both sides share one format, including the
// space that ends a line with an empty detail.
std::string refusal(const std::string& path, const std::string& lowered, RefusalReason reason,
                    const std::string& detail = {}) {
  return described(Refusal{path, lowered, reason, detail});
}

using Recovery = test::OnEachVolume;

// Each folder under the root is one case, named for what stands in the way of the parked entry. A
// single walk handles them all, so the expected lists below gather the results of every case.
TEST_P(Recovery, GivesTheLowerCaseNameElseTheOldNameElseReportsBothNames) {
  const std::string folder = root().string() + "/";
  // With its extension the name has 244 characters, which leaves 11 of the 255 bytes that Linux
  // allows for one name. This entry is parked inside a temporary folder instead of under one
  // longer name.
  const std::string longName = std::string(240, 'L') + ".PNG";
  touch(root() / "free" / parked("Icon.PNG"), "icon");
  touch(root() / "folder" / parked("Drawable-HDPI") / "Inner.PNG", "inner");
  touch(root() / "lower-taken" / parked("Icon.PNG"), "icon");
  touch(root() / "lower-taken" / "icon.png", "other");
  touch(root() / "long" / parked(longName), "long");
  // Where case is ignored, icon.png and Icon.PNG would be the same entry, so both names cannot be
  // taken by different files.
  if (!ignoresCase()) {
    touch(root() / "both-taken" / parked("Icon.PNG"), "icon");
    touch(root() / "both-taken" / "icon.png", "other");
    touch(root() / "both-taken" / "Icon.PNG", "another");
  }
  RecordingListener listener;

  const WalkSummary summary = LowerCaseFolderTree(root().string(), listener);

  const std::string longLowered = lowerCaseForm(longName);
  std::vector<std::string> expectedListing = {
      "folder/",      "folder/drawable-hdpi/",      "folder/drawable-hdpi/inner.png=inner",
      "free/",        "free/icon.png=icon",         "lower-taken/",
      "lower-taken/icon.png=other", "long/", "long/" + longLowered + "=long"};
  std::vector<std::string> expectedRecoveries = {
      folder + "free/" + parked("Icon.PNG") + " -> icon.png",
      folder + "folder/" + parked("Drawable-HDPI") + " -> drawable-hdpi",
      // The walk gives it its lower-case name inside its temporary folder.
      folder + "long/" + parkingFor(longName, 0x5eed5eed5eed5eed).folder + "/" + longLowered + " -> " + longLowered};
  std::vector<std::string> expectedRefusals;
  if (ignoresCase()) {
    // icon.png is Icon.PNG too: the entry stays where it is.
    expectedListing.push_back("lower-taken/" + parked("Icon.PNG") + "=icon");
    // The refusal is filed under the old name, although the entry is not there; the detail tells
    // where it really is.
    expectedRefusals.push_back(refusal(folder + "lower-taken/Icon.PNG", "icon.png", RefusalReason::Stranded,
                                       folder + "lower-taken/" + parked("Icon.PNG")));
  } else {
    // In lower-taken the old name is still free here, so the entry goes back to Icon.PNG. In
    // both-taken neither name is free and it stays parked.
    expectedListing.insert(expectedListing.end(),
                           {"both-taken/", "both-taken/" + parked("Icon.PNG") + "=icon", "both-taken/Icon.PNG=another",
                            "both-taken/icon.png=other", "lower-taken/Icon.PNG=icon"});
    // Going back to the old name counts as a recovery and also as a refusal, because the
    // lower-case name was not given. The entry therefore stands in both lists.
    expectedRecoveries.push_back(folder + "lower-taken/" + parked("Icon.PNG") + " -> Icon.PNG");
    expectedRefusals.push_back(refusal(folder + "lower-taken/Icon.PNG", "icon.png", RefusalReason::NameTaken));
    // The entry that holds Icon.PNG is refused its own rename.
    expectedRefusals.push_back(refusal(folder + "both-taken/Icon.PNG", "icon.png", RefusalReason::NameTaken));
    // This has the same path and lower-case name as the refusal above it, but is about a different
    // file; only the reason and the detail tell them apart.
    expectedRefusals.push_back(refusal(folder + "both-taken/Icon.PNG", "icon.png", RefusalReason::Stranded,
                                       folder + "both-taken/" + parked("Icon.PNG")));
  }
  // The entries were added case by case, while the listing is compared position by position.
  std::sort(expectedListing.begin(), expectedListing.end());
  EXPECT_EQ(listingFromMedium(), expectedListing);
  EXPECT_THAT(listener.recoveries, UnorderedElementsAreArray(expectedRecoveries));
  std::vector<std::string> refusals;
  for (const Refusal& r : listener.refusals) refusals.push_back(described(r));
  EXPECT_THAT(refusals, UnorderedElementsAreArray(expectedRefusals));
  // Where case matters that is 4 recoveries and 3 refusals; where it is ignored, 3 and 1.
  EXPECT_EQ(summary.recovered, expectedRecoveries.size());
  EXPECT_EQ(summary.refused, expectedRefusals.size());
  // Giving a parked entry its final name is reported as a recovery, not as a rename. Inner.PNG is
  // listed under the parked folder because the walk converts what a folder holds before it
  // recovers the folder. The long name is in both lists: it is lowered inside its temporary folder
  // first and moved out afterwards.
  EXPECT_THAT(listener.renames,
              testing::UnorderedElementsAre(folder + "folder/" + parked("Drawable-HDPI") + "/Inner.PNG -> inner.png",
                                            folder + "long/" + parked(longName) + " -> " + longLowered));
  EXPECT_THAT(listener.failedLevels, IsEmpty());
}

// The folder handed to the walk keeps its temporary name, and the one refusal gives the old name,
// Res, as the path and the present place as the detail. Its contents are converted all the same.
TEST_P(Recovery, ReportsAChosenFolderUnderATemporaryNameAndConvertsWhatItHolds) {
  const fs::path chosen = root() / parked("Res");
  touch(chosen / "Icon.PNG", "icon");
  RecordingListener listener;

  LowerCaseFolderTree(chosen.string(), listener);

  ASSERT_EQ(listener.refusals.size(), 1u);
  EXPECT_EQ(described(listener.refusals[0]),
            refusal(root().string() + "/Res", "res", RefusalReason::Stranded, chosen.string()));
  EXPECT_EQ(listingFromMedium(), (std::vector<std::string>{parked("Res") + "/", parked("Res") + "/icon.png=icon"}));
}

// Each name misses the temporary form in one way: no number, too few digits, capital hex digits,
// an old name that is already lower case, or no old name at all. Taking the fourth for a parked
// entry would turn it into icon.png.
TEST_P(Recovery, NamesThatOnlyLookAlikeAreOrdinaryEntries) {
  for (const std::string name :
       {".rescase-notes", ".rescase-0123-Icon.PNG", ".rescase-FEDCBA9876543210-Icon.PNG",
        ".rescase-0123456789abcdef-icon.png", ".rescase-0123456789abcdef-"})
    touch(root() / name, name);
  // Every file holds its own original name as content, so the listing shows which file ended
  // where.
  RecordingListener listener;

  const WalkSummary summary = LowerCaseFolderTree(root().string(), listener);

  EXPECT_EQ(listingFromMedium(),
            (std::vector<std::string>{".rescase-0123-icon.png=.rescase-0123-Icon.PNG",
                                      ".rescase-0123456789abcdef-=.rescase-0123456789abcdef-",
                                      ".rescase-0123456789abcdef-icon.png=.rescase-0123456789abcdef-icon.png",
                                      ".rescase-fedcba9876543210-icon.png=.rescase-FEDCBA9876543210-Icon.PNG",
                                      ".rescase-notes=.rescase-notes"}));
  // Only the two names with capitals change; the other three are in lower case already.
  EXPECT_EQ(summary.renamed, 2u);
  EXPECT_EQ(summary.recovered, 0u);
  EXPECT_THAT(listener.recoveries, IsEmpty());
  EXPECT_THAT(listener.refusals, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Volumes, Recovery, testing::Values(Volume::Disk, Volume::Exfat),
                         [](const auto& info) { return volumeName(info.param); });

}  // namespace
}  // namespace rescase

// The rename contract of the file-system layer, and the walk over it, on
// every kind of volume this machine can mount: case-sensitive ext4 and tmpfs,
// and case-insensitive exFAT, where a case-only rename goes through a
// temporary name.

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rename/walk.h"
#include "tests/support/recording_listener.h"
#include "tests/support/temp_tree.h"
#include "tests/support/volumes.h"

namespace rescase {
namespace {

using test::RecordingListener;
using test::Volume;
using test::volumeName;
using test::touch;
using test::treeListing;
using testing::ElementsAre;
namespace fs = std::filesystem;

class RenameContract : public test::OnEachVolume {
 protected:
  // Renames one entry of the root folder through the layer.
  RenameResult renameInRoot(const std::string& name, const std::string& newName) {
    auto listing = nativeFileSystem().openFolder(workingFolderText(root().string()));
    EXPECT_NE(listing.listing, nullptr);
    while (const Entry* entry = listing.listing->next())
      if (entry->name == name) return listing.listing->rename(*entry, newName);
    ADD_FAILURE() << name << " is not listed";
    return RenameResult::vanished();
  }
};

TEST_P(RenameContract, ChangesOnlyTheCaseOfFilesAndFolders) {
  touch(root() / "ABC.PNG", "file");
  touch(root() / "Drawable-HDPI" / "inner.png", "inner");

  EXPECT_EQ(renameInRoot("ABC.PNG", "abc.png").outcome, RenameResult::Outcome::Renamed);
  EXPECT_EQ(renameInRoot("Drawable-HDPI", "drawable-hdpi").outcome, RenameResult::Outcome::Renamed);

  EXPECT_THAT(listingFromMedium(), ElementsAre("abc.png=file", "drawable-hdpi/", "drawable-hdpi/inner.png=inner"));
}

TEST_P(RenameContract, RefusesANameThatADifferentEntryHolds) {
  // On exFAT "ABC.png" holds "abc.png" too.
  const std::string holder = ignoresCase() ? "ABC.png" : "abc.png";
  touch(root() / holder, "holder");
  touch(root() / "Other.png", "other");

  EXPECT_EQ(renameInRoot("Other.png", "abc.png").reason, RefusalReason::NameTaken);

  std::vector<std::string> expected = {holder + "=holder", "Other.png=other"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listingFromMedium(), expected);
}

TEST_P(RenameContract, WalkConvertsTheExampleTree) {
  const fs::path res = root() / "Res";
  touch(res / "Drawable-HDPI" / "Icon_Big.PNG", "icon");
  touch(res / "Values" / "Strings.XML", "strings");
  touch(res / "Values" / ".Hidden", "hidden");
  touch(res / "图片A.PNG", "chinese");
  RecordingListener listener;

  const WalkSummary summary = LowerCaseFolderTree(res.string(), listener);

  EXPECT_EQ(summary.renamed, 6u);
  EXPECT_EQ(summary.refused, 0u);
  EXPECT_THAT(listingFromMedium(),
              ElementsAre("Res/", "Res/drawable-hdpi/", "Res/drawable-hdpi/icon_big.png=icon", "Res/values/",
                          "Res/values/.hidden=hidden", "Res/values/strings.xml=strings", "Res/图片a.png=chinese"));
}

INSTANTIATE_TEST_SUITE_P(Volumes, RenameContract, testing::Values(Volume::Disk, Volume::Tmpfs, Volume::Exfat),
                         [](const auto& info) { return volumeName(info.param); });

// Where the volume tells case apart, a name that a different entry holds is
// refused at once: no temporary name ever appears in the folder (watched
// with inotify), so no signal or fault can leave the entry under one.
class CaseTellingVolume : public RenameContract {};

TEST_P(CaseTellingVolume, RefusesANameTakenWithoutATemporaryName) {
  touch(root() / "Icon.png", "capital");
  touch(root() / "icon.png", "lower");
  touch(root() / "Drawable" / "inner.png", "inner");
  fs::create_directory(root() / "drawable");
  touch(root() / "Other.PNG", "other");
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, root().c_str(), IN_CREATE | IN_MOVED_TO), 0);
  RecordingListener listener;

  LowerCaseFolderTree(root().string(), listener);

  std::vector<std::string> newNames;
  alignas(inotify_event) char events[4096];
  for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;)
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      newNames.emplace_back(event->name);
      at += ssize_t(sizeof(inotify_event) + event->len);
    }
  ::close(watch);
  EXPECT_THAT(newNames, ElementsAre("other.png"));
  std::vector<std::string> refused;
  for (const Refusal& refusal : listener.refusals) {
    EXPECT_EQ(refusal.reason, RefusalReason::NameTaken) << refusal.path;
    refused.push_back(fs::path(refusal.path).filename().string());
  }
  EXPECT_THAT(refused, testing::UnorderedElementsAre("Icon.png", "Drawable"));
  EXPECT_THAT(listingFromMedium(), ElementsAre("Drawable/", "Drawable/inner.png=inner", "Icon.png=capital",
                                               "drawable/", "icon.png=lower", "other.png=other"));
}

INSTANTIATE_TEST_SUITE_P(Volumes, CaseTellingVolume, testing::Values(Volume::Disk, Volume::Tmpfs),
                         [](const auto& info) { return volumeName(info.param); });

}  // namespace
}  // namespace rescase

// The rename contract of the file-system layer, and the walk over it, on
// every kind of volume this machine can mount: case-sensitive ext4 and tmpfs,
// case-insensitive exFAT, where a case-only rename goes through a temporary
// name, and NTFS through ntfs-3g, whose rename cannot refuse to replace; and what only a volume that tells case apart promises.

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "rename/walk.h"
#include "tests/rename/rename_contract.h"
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

// A kind of folder for the contract's body: a fresh folder on one kind of
// volume.
template <Volume kind>
class OnVolume {
 public:
  const std::string& skipReason() const { return folder_.skipReason(); }
  fs::path root() const { return folder_.root(); }
  bool ignoresCase() const { return folder_.ignoresCase(); }
  std::vector<std::string> listingFromMedium() {
    EXPECT_TRUE(folder_.remount());
    return treeListing(root());
  }

 private:
  test::VolumeFolder folder_{kind};
};

struct VolumeNames {
  template <class Folder>
  static std::string GetName(int index) {
    return volumeName(std::array{Volume::Disk, Volume::Tmpfs, Volume::Exfat, Volume::Ntfs}[index]);
  }
};

using EveryVolume = testing::Types<OnVolume<Volume::Disk>, OnVolume<Volume::Tmpfs>, OnVolume<Volume::Exfat>,
                                   OnVolume<Volume::Ntfs>>;
INSTANTIATE_TYPED_TEST_SUITE_P(Volumes, RenameContract, EveryVolume, VolumeNames);

// Where the volume tells case apart, a name that a different entry holds is
// refused at once: no temporary name ever appears in the folder (watched
// with inotify), so no signal or fault can leave the entry under one.
class CaseTellingVolume : public test::OnEachVolume {};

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

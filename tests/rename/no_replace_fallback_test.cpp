// Renames where renameat2 cannot be asked: an old kernel or a seccomp
// filter answers ENOSYS, some file systems ENOTSUP. Nothing may be replaced
// then either, and the tree is still converted where it can be.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "posix_system_calls.h"
#include "recording_listener.h"
#include "temp_tree.h"
#include "volumes.h"
#include "walk.h"

namespace rescase {
namespace {

using test::RecordingListener;
using test::touch;
using test::treeListing;
using test::Volume;
using test::VolumeFolder;
using testing::UnorderedElementsAre;
namespace fs = std::filesystem;

struct Missing {
  Volume volume;
  int error;  // what renameat2 answers
};

// GoogleTest needs a different name for each case, and Disk and Exfat come with both errors. A
// third error value would need a suffix of its own here, or it would be named _ENOTSUP.
std::string caseName(const testing::TestParamInfo<Missing>& info) {
  return test::volumeName(info.param.volume) + (info.param.error == ENOSYS ? "_ENOSYS" : "_ENOTSUP");
}

class NoRenameat2 : public testing::TestWithParam<Missing> {
 protected:
  void SetUp() override {
    volume_ = std::make_unique<VolumeFolder>(GetParam().volume);
    if (!volume_->skipReason().empty()) {
      RESCASE_SKIP_UNLESS_REQUIRED(volume_->skipReason());
    }
    answer = GetParam().error;
    posix::renameat2Call() = [](int, const char*, int, const char*, unsigned) {
      errno = answer;
      return -1;
    };
  }
  // GoogleTest runs this even when SetUp skipped the test; the hook then simply gets the value it
  // already has.
  void TearDown() override { posix::renameat2Call() = real_; }

  fs::path root() const { return volume_->root(); }
  bool ignoresCase() const { return volume_->ignoresCase(); }
  std::vector<std::string> listingFromMedium() {
    EXPECT_TRUE(volume_->remount());
    return treeListing(root());
  }

  static inline int answer = 0;

 private:
  std::unique_ptr<VolumeFolder> volume_;
  posix::Renameat2 real_ = posix::renameat2Call();
};

TEST_P(NoRenameat2, ConvertsTheTreeAndReplacesNothing) {
  touch(root() / "Drawable-HDPI" / "Icon_Big.PNG", "icon");
  touch(root() / "Values" / "Strings.XML", "strings");
  // Where case is ignored, each pair would be one entry and the second touch would land on the
  // first. Elsewhere, a plain rename() of Icon.png would silently replace icon.png, and the
  // listing would show "icon.png=capital".
  if (!ignoresCase()) {
    touch(root() / "Icon.png", "capital");
    touch(root() / "icon.png", "lower");
    touch(root() / "Dir" / "keep", "capital folder");
    touch(root() / "dir" / "keep", "lower folder");
  }
  RecordingListener listener;

  const WalkSummary summary = LowerCaseFolderTree(root().string(), listener);

  std::vector<std::string> expected = {"drawable-hdpi/", "drawable-hdpi/icon_big.png=icon", "values/",
                                       "values/strings.xml=strings"};
  if (!ignoresCase())
    for (const char* kept : {"Dir/", "Dir/keep=capital folder", "Icon.png=capital", "dir/", "dir/keep=lower folder",
                             "icon.png=lower"})
      expected.push_back(kept);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listingFromMedium(), expected);
  // Drawable-HDPI, Icon_Big.PNG, Values and Strings.XML, the same on every volume, as the
  // colliding pairs add only refusals.
  EXPECT_EQ(summary.renamed, 4u);
  std::vector<std::string> refused;
  for (const Refusal& refusal : listener.refusals) {
    EXPECT_EQ(refusal.reason, RefusalReason::NameTaken) << refusal.path;
    refused.push_back(fs::path(refusal.path).filename().string());
  }
  // On such a volume a look-up of "values" finds Values itself, and that must not count as a name
  // taken.
  if (ignoresCase())
    EXPECT_THAT(refused, testing::IsEmpty());
  else
    EXPECT_THAT(refused, UnorderedElementsAre("Icon.png", "Dir"));
}

INSTANTIATE_TEST_SUITE_P(Volumes, NoRenameat2,
                         testing::Values(Missing{Volume::Disk, ENOSYS}, Missing{Volume::Disk, ENOTSUP},
                                         Missing{Volume::Tmpfs, ENOSYS}, Missing{Volume::Exfat, ENOSYS},
                                         Missing{Volume::Exfat, ENOTSUP}),
                         caseName);

}  // namespace
}  // namespace rescase

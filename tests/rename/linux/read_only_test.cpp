// A rename the file system refuses. Tests run as root, where permission bits
// refuse nothing, so the refusing folder is a read-only bind mount.

#include <sys/mount.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rename/walk.h"
#include "tests/support/recording_listener.h"
#include "tests/support/temp_tree.h"

namespace rescase {
namespace {

using test::RecordingListener;
using test::TempFolder;
using test::touch;
using test::treeListing;
using testing::ElementsAre;
using testing::IsEmpty;
namespace fs = std::filesystem;

// Mounts a folder over itself read-only for the lifetime of the object. Declare it after the
// TempFolder that holds the folder: it is then destroyed first, and the mount is gone before the
// temporary tree is cleaned up.
class ReadOnlyBindMount {
 public:
  explicit ReadOnlyBindMount(const fs::path& folder) : folder_(folder) {
    mounted_ = ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
    // Linux ignores MS_RDONLY in the call that makes a bind mount, so a second call has to remount
    // it read-only. If that fails, the still writable mount is taken away and mounted() answers
    // false.
    if (mounted_ && ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      release();
  }
  // A copy would detach the same mount point a second time.
  ReadOnlyBindMount(const ReadOnlyBindMount&) = delete;
  ReadOnlyBindMount& operator=(const ReadOnlyBindMount&) = delete;
  ~ReadOnlyBindMount() { release(); }
  bool mounted() const { return mounted_; }
  // Clearing the flag makes a second call do nothing, so the test can release early and the
  // destructor can still run. MNT_DETACH detaches the mount even while something in it is open.
  void release() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    mounted_ = false;
  }

 private:
  fs::path folder_;
  bool mounted_ = false;
};

TEST(RefusedRename, KeepsTheNameQuietlyAndTheWalkGoesOn) {
  TempFolder temp;
  touch(temp / "Before.PNG", "before");
  touch(temp / "Locked" / "Inner.PNG", "inner");
  touch(temp / "Locked" / "Deeper" / "Deep.PNG", "deep");
  touch(temp / "After.PNG", "after");
  ReadOnlyBindMount readOnly(temp / "Locked");
  if (!readOnly.mounted()) {
    RESCASE_SKIP_UNLESS_REQUIRED("a read-only bind mount needs root");
  }
  RecordingListener listener;

  const WalkSummary summary = LowerCaseFolderTree(temp.path().string(), listener);
  // From here on the listing reads the folder itself, not the mount over it.
  readOnly.release();

  EXPECT_THAT(listener.failedLevels, IsEmpty());
  EXPECT_THAT(treeListing(temp.path()),
              ElementsAre("Locked/", "Locked/Deeper/", "Locked/Deeper/Deep.PNG=deep", "Locked/Inner.PNG=inner",
                          "after.png=after", "before.png=before"));
  EXPECT_EQ(summary.renamed, 2u);
  // The map sorts by path, so the order in which the walk reports does not matter. Locked is
  // itself the mount point, which the kernel calls busy, hence InUse; the entries inside meet the
  // read-only mount.
  std::map<std::string, RefusalReason> reasons;
  for (const Refusal& refusal : listener.refusals) reasons[fs::path(refusal.path).lexically_relative(temp.path())] = refusal.reason;
  EXPECT_THAT(reasons, ElementsAre(std::pair{"Locked", RefusalReason::InUse},
                                   std::pair{"Locked/Deeper", RefusalReason::ReadOnly},
                                   std::pair{"Locked/Deeper/Deep.PNG", RefusalReason::ReadOnly},
                                   std::pair{"Locked/Inner.PNG", RefusalReason::ReadOnly}));
}

}  // namespace
}  // namespace rescase

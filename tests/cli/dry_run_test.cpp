// A dry run changes nothing and foretells the real run: the same renames in
// the same order and the same refusals, on case-sensitive volumes and on a
// case-insensitive one.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "tests/cli/run_cli.h"
#include "tests/support/temp_tree.h"
#include "tests/support/volumes.h"

namespace rescase::test {
namespace {

using testing::IsEmpty;
using testing::SizeIs;
using testing::UnorderedElementsAre;
namespace fs = std::filesystem;

class DryRun : public testing::TestWithParam<Volume> {
 protected:
  void SetUp() override {
    volume_ = std::make_unique<VolumeFolder>(GetParam());
    if (!volume_->skipReason().empty()) {
      RESCASE_SKIP_UNLESS_REQUIRED(volume_->skipReason());
    }
  }

  fs::path res() const { return volume_->root() / "Res"; }

 private:
  std::unique_ptr<VolumeFolder> volume_;
};

// What a run printed: the rename lines, the summary line apart.
struct Outcome {
  int status;
  std::vector<std::string> renames;
  std::string summary;
  std::vector<std::string> refusals;
};

Outcome runOn(const fs::path& folder, const std::string& option) {
  const CliRun run = runCli({option, folder.string()});
  std::vector<std::string> lines = linesOf(withoutTime(run.out));
  if (lines.empty()) return {run.status, {}, {}, linesOf(run.err)};
  std::string summary = lines.back();
  lines.pop_back();
  return {run.status, lines, summary, linesOf(run.err)};
}

// Each refusal that a dry run can see coming: a name that a different entry
// holds, two entries that lower to the same name (the later one in listing
// order keeps its name), a folder whose name a file holds, and a name that is
// not UTF-8.
void makeCollidingTree(const fs::path& res) {
  touch(res / "Drawable-HDPI" / "Icon_Big.PNG", "capital");
  touch(res / "Drawable-HDPI" / "icon_big.png", "lower");
  touch(res / "Values" / "Strings.XML", "strings");
  touch(res / "B.PNG", "b1");
  touch(res / "b.Png", "b2");
  touch(res / "Layout" / "Main.XML", "main");
  touch(res / "layout", "a file");
  touch(res / "X\xFF.PNG", "not utf-8");
}

// On a volume that ignores case, the lower-case name of each of these
// resolves to the entry itself: no collision, and nothing to refuse.
void makeCaseAliasTree(const fs::path& res) {
  touch(res / "Drawable-HDPI" / "Icon_Big.PNG", "icon");
  touch(res / "Values" / "Strings.XML", "strings");
  touch(res / "Ärger.PNG", "umlaut");
}

TEST_P(DryRun, ChangesNothingAndForetellsTheRenamesAndRefusalsOfTheRealRun) {
  const bool ignoresCase = GetParam() == Volume::Exfat;
  ignoresCase ? makeCaseAliasTree(res()) : makeCollidingTree(res());
  const std::vector<std::string> before = treeListing(res());

  const Outcome predicted = runOn(res(), "--dry-run");

  EXPECT_EQ(treeListing(res()), before);
  const Outcome real = runOn(res(), "--verbose");
  EXPECT_EQ(predicted.renames, real.renames);
  EXPECT_EQ(predicted.refusals, real.refusals);
  EXPECT_EQ(predicted.status, real.status);
  const std::string refused = ignoresCase ? "0" : "4";
  // Res is a resource root by the folders of resource types in it: the
  // refused Icon_Big.PNG keeps a capital, which the Android build rejects,
  // and so does Layout, which is then no resource type.
  const std::string android = ignoresCase ? "" : ", android problems 2";
  EXPECT_EQ(real.summary, res().string() + ": renamed 5, refused " + refused + "" + android + ", T s");
  EXPECT_EQ(predicted.summary, res().string() + ": would rename 5, would refuse " + refused + "" +
                                   android + ", T s (dry run)");
  EXPECT_THAT(real.renames, SizeIs(5));
  if (ignoresCase) {
    EXPECT_THAT(real.refusals, IsEmpty());
    EXPECT_EQ(real.status, 0);
  } else {
    const std::string taken = ": a different entry already holds the name";
    const std::string folder = "refused: " + res().string() + "/";
    EXPECT_THAT(real.refusals, UnorderedElementsAre(folder + "Drawable-HDPI/Icon_Big.PNG -> icon_big.png" + taken,
                                                    testing::AnyOf(folder + "B.PNG -> b.png" + taken,
                                                                   folder + "b.Png -> b.png" + taken),
                                                    folder + "Layout -> layout" + taken,
                                                    folder + "X\xFF.PNG: not valid UTF-8",
                                                    "android: " + res().string() + "/drawable-hdpi/Icon_Big.PNG: 'I' "
                                                    "is not allowed in a resource name (only a-z, 0-9 and _)",
                                                    "android: " + res().string() + "/Layout: 'Layout' is not a "
                                                    "resource type: the build reads the files in it as values XML",
                                                    refusalAdvice(4)));
    EXPECT_EQ(real.status, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Volumes, DryRun, testing::Values(Volume::Disk, Volume::Tmpfs, Volume::Exfat),
                         [](const auto& info) { return volumeName(info.param); });

}  // namespace
}  // namespace rescase::test

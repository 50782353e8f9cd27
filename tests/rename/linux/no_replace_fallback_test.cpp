// Renames where renameat2 cannot be asked, with the kernel itself answering
// under a seccomp filter in a forked child: ENOSYS (a kernel before 3.15, a
// sandbox or emulator that does not know the call), EOPNOTSUPP (a file
// system without the flag), EPERM (older container profiles, for calls they
// do not know), and EINVAL with no look-up of the kernel's own before it (an
// emulation). Nothing may be replaced then either, and the tree is still
// converted. Also: removing the old name fails after the hard link.

#include <sys/syscall.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>

#include "rename/walk.h"
#include "tests/support/recording_listener.h"
#include "tests/support/seccomp.h"
#include "tests/support/temp_tree.h"
#include "tests/support/volumes.h"
#ifdef RESCASE_CLI
#include "tests/cli/run_cli.h"
#endif

namespace rescase {
namespace {

using test::ChildReport;
using test::RecordingListener;
using test::runWithCallsRefused;
using test::TempFolder;
using test::touch;
using test::treeListing;
using test::Volume;
using test::VolumeFolder;
namespace fs = std::filesystem;

std::string refusalLine(const std::string& path, RefusalReason reason, const std::string& detail = {}) {
  return "refused " + path + " reason " + std::to_string(int(reason)) + (detail.empty() ? "" : " " + detail) + "\n";
}

// What the walk over `root` came to, for the parent to check: the count of
// renames, then each refusal and each failed level, sorted.
std::string walkReport(const fs::path& root) {
  RecordingListener listener;
  const WalkSummary summary = LowerCaseFolderTree(root.string(), listener);
  std::vector<std::string> lines;
  for (const Refusal& refusal : listener.refusals)
    lines.push_back(refusalLine(fs::path(refusal.path).lexically_relative(root).string(), refusal.reason,
                                refusal.detail));
  for (const std::string& level : listener.failedLevels) lines.push_back("failed " + level + "\n");
  std::sort(lines.begin(), lines.end());
  std::string report = "renamed " + std::to_string(summary.renamed) + "\n";
  for (const std::string& line : lines) report += line;
  return report;
}

class Renameat2Refused : public testing::TestWithParam<std::tuple<Volume, int>> {
 protected:
  void SetUp() override {
    volume_ = std::make_unique<VolumeFolder>(std::get<0>(GetParam()));
    if (!volume_->skipReason().empty()) {
      RESCASE_SKIP_UNLESS_REQUIRED(volume_->skipReason());
    }
  }

  fs::path root() const { return volume_->root(); }
  bool ignoresCase() const { return volume_->ignoresCase(); }
  int answer() const { return std::get<1>(GetParam()); }
  std::vector<std::string> listingFromMedium() {
    EXPECT_TRUE(volume_->remount());
    return treeListing(root());
  }

 private:
  std::unique_ptr<VolumeFolder> volume_;
};

TEST_P(Renameat2Refused, ConvertsTheTreeAndReplacesNothing) {
  touch(root() / "Drawable-HDPI" / "Icon_Big.PNG", "icon");
  touch(root() / "Values" / "Strings.XML", "strings");
  std::vector<std::string> expected = {"drawable-hdpi/", "drawable-hdpi/icon_big.png=icon", "values/",
                                       "values/strings.xml=strings"};
  std::string expectedReport = "renamed 4\n";
  if (!ignoresCase()) {
    // Names that a different entry holds: a file, a folder beside an empty
    // one (which a plain rename replaces), a folder beside a full one. On
    // exFAT two spellings are one entry.
    touch(root() / "Icon.png", "capital");
    touch(root() / "icon.png", "lower");
    touch(root() / "Assets" / "Logo.PNG", "logo");
    fs::create_directory(root() / "assets");
    touch(root() / "Dir" / "keep", "capital folder");
    touch(root() / "dir" / "keep", "lower folder");
    for (const char* kept : {"Assets/", "Assets/logo.png=logo", "assets/", "Dir/", "Dir/keep=capital folder",
                             "dir/", "dir/keep=lower folder", "Icon.png=capital", "icon.png=lower"})
      expected.push_back(kept);
    expectedReport = "renamed 5\n" + refusalLine("Assets", RefusalReason::NameTaken) +
                     refusalLine("Dir", RefusalReason::NameTaken) + refusalLine("Icon.png", RefusalReason::NameTaken);
  }

  std::vector<test::RefusedCall> refused = {{__NR_renameat2, answer()}};
  if (answer() == EPERM) refused.push_back({__NR_statx, EPERM});  // older container profiles know neither
  const ChildReport child = runWithCallsRefused(refused, [&] { return walkReport(root()); });

  EXPECT_EQ(child.status, 0) << child.text;
  EXPECT_EQ(child.text, expectedReport);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listingFromMedium(), expected);
}

INSTANTIATE_TEST_SUITE_P(Volumes, Renameat2Refused,
                         testing::Combine(testing::Values(Volume::Disk, Volume::Tmpfs, Volume::Exfat),
                                          testing::Values(ENOSYS, EOPNOTSUPP, EPERM, EINVAL)),
                         [](const auto& info) {
                           return test::volumeName(std::get<0>(info.param)) + "_" +
                                  strerrorname_np(std::get<1>(info.param));
                         });

// The file gets its new name as a hard link, and then neither name can be
// removed: the walk reports both names of the one file.
class UnlinkRefusedAfterTheLink : public testing::TestWithParam<Volume> {};

TEST_P(UnlinkRefusedAfterTheLink, ReportsBothNamesOfTheFile) {
  VolumeFolder volume(GetParam());
  if (!volume.skipReason().empty()) {
    RESCASE_SKIP_UNLESS_REQUIRED(volume.skipReason());
  }
  const fs::path root = volume.root();
  touch(root / "Photo.PNG", "photo");
  touch(root / "Icon.png", "capital");
  touch(root / "icon.png", "lower");
  touch(root / "Values" / "strings.xml", "strings");

  const ChildReport child = runWithCallsRefused({{__NR_renameat2, ENOSYS}, {__NR_unlinkat, EPERM}},
                                                [&] { return walkReport(root); });

  EXPECT_EQ(child.status, 0) << child.text;
  EXPECT_EQ(child.text, "renamed 1\n" + refusalLine("Icon.png", RefusalReason::NameTaken) +
                            refusalLine("Photo.PNG", RefusalReason::TwoNames, "photo.png"));
  EXPECT_THAT(treeListing(root), testing::ElementsAre("Icon.png=capital", "Photo.PNG=photo", "icon.png=lower",
                                                      "photo.png=photo", "values/", "values/strings.xml=strings"));
  EXPECT_TRUE(fs::equivalent(root / "Photo.PNG", root / "photo.png"));
}

INSTANTIATE_TEST_SUITE_P(Volumes, UnlinkRefusedAfterTheLink, testing::Values(Volume::Disk, Volume::Tmpfs),
                         [](const auto& info) { return test::volumeName(info.param); });

#ifdef RESCASE_CLI

TEST(Renameat2RefusedCli, ReportsTheNamesTakenAndExitsWithOne) {
  TempFolder folder;
  const fs::path res = folder / "res";
  touch(res / "Icon.png", "capital");
  touch(res / "icon.png", "lower");
  touch(res / "Drawable" / "Logo.PNG", "logo");
  fs::create_directory(res / "drawable");
  // Made here, not in the child, which ends without removing it.
  test::journalStateFolder();

  const ChildReport child = runWithCallsRefused({{__NR_renameat2, ENOSYS}}, [&] {
    const test::CliRun run = test::runCli({res.string()});
    std::string report = "exit " + std::to_string(run.status) + "\n";
    for (const std::string& line : test::linesOf(run.err))
      if (line.starts_with("refused: ")) report += line + "\n";
    return report;
  });

  EXPECT_EQ(child.status, 0) << child.text;
  EXPECT_THAT(test::linesOf(child.text),
              testing::UnorderedElementsAre(
                  "exit 1", "refused: " + res.string() + "/Icon.png -> icon.png: a different entry already holds the name",
                  "refused: " + res.string() + "/Drawable -> drawable: a different entry already holds the name"));
  EXPECT_THAT(treeListing(res), testing::ElementsAre("Drawable/", "Drawable/logo.png=logo", "Icon.png=capital",
                                                     "drawable/", "icon.png=lower"));
}

// The two-step way over hard links, where the temporary name cannot be
// removed once the old name is back: the entry keeps its old name, and the
// report names the second one. strace counts the calls that a seccomp filter
// cannot tell apart: the first unlinkat removes the old name after the link
// to the temporary name, the second the temporary name after the link back.
// fstatfs refused: the layer cannot tell the volume and takes the two-step
// way, as on any volume it does not know.
TEST(TwoStepOverHardLinks, KeepsTheOldNameWhenTheTemporaryOneCannotGo) {
  if (!test::runQuietly("strace -V")) {
    RESCASE_SKIP_UNLESS_REQUIRED("no strace (Debian package strace)");
  }
  TempFolder folder;
  const fs::path res = folder / "res";
  touch(res / "Icon.png", "capital");
  touch(res / "icon.png", "lower");
  const fs::path err = folder / "err";

  // LeakSanitizer, in the asan build, cannot run under ptrace.
  test::journalStateFolder();
  const int status = std::system(("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                                  "strace -f -qq -o /dev/null -e inject=renameat2:error=ENOSYS "
                                  "-e inject=fstatfs:error=ENOSYS -e inject=unlinkat:error=EPERM:when=2 " RESCASE_CLI
                                  " " +
                                  test::quoted(res) + " >/dev/null 2>" + test::quoted(err))
                                     .c_str());

  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  const std::string prefix = "refused: " + res.string() + "/Icon.png -> icon.png: left with a second name: ";
  const std::vector<std::string> lines = test::linesOf(test::readFile(err));
  ASSERT_EQ(lines.size(), 2u) << test::readFile(err);
  EXPECT_EQ(lines[1], test::refusalAdvice(1));
  ASSERT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
  const std::string secondName = lines[0].substr(prefix.size());
  EXPECT_THAT(treeListing(res),
              testing::UnorderedElementsAre("Icon.png=capital", "icon.png=lower", secondName + "=capital"));
  EXPECT_TRUE(fs::equivalent(res / "Icon.png", res / secondName));
}

#endif

}  // namespace
}  // namespace rescase

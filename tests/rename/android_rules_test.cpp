/*
 * Tables of folder and file names are run through AndroidRules, and the verdict on each is
 * compared with the expected one. Both tests call a judge method on a newly made AndroidRules,
 * turn its optional AndroidProblem into an optional Judged with judged(), and compare that as a
 * value; nullopt stands for no problem. The tests keep no state from row to row, so the order of
 * rows carries no meaning.
 */
#include "android_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>

namespace rescase {
namespace {

// The defaulted comparison covers all three fields, so a row with the right reason but the wrong
// detail still fails.
struct Judged {
  std::string path;
  AndroidReason reason;
  std::string detail;
  bool operator==(const Judged&) const = default;
  // GoogleTest finds this by argument-dependent lookup, also for a Judged inside an optional, and
  // a failed row then shows its fields instead of raw bytes.
  friend void PrintTo(const Judged& j, std::ostream* os) {
    *os << j.path << " (" << int(j.reason) << " '" << j.detail << "')";
  }
};

std::optional<Judged> judged(const std::optional<AndroidProblem>& problem) {
  if (!problem) return std::nullopt;
  return Judged{problem->path, problem->reason, problem->detail};
}

// The detail is read only when a reason is set; rows that the build takes leave it empty.
struct FileCase {
  std::string folder, file;
  std::optional<AndroidReason> reason;  // none: the build takes the file
  std::string detail;
};

TEST(AndroidRulesJudgeResourceFile, AppliesTheBuildsRulesToFilesInResourceFolders) {
  using enum AndroidReason;
  // What the detail holds depends on the reason. BadCharacter gives the first offending character:
  // "bad name-1.png" yields the space, not the dash. JavaKeyword gives the name without its
  // extension, and BadExtension the last extension with its dot, or nothing for "icon". In
  // "icon.png.bak" the extension is reported, although the inner dot would be a bad character too.
  const FileCase cases[] = {
      {"drawable-hdpi", "ic_launcher.png", {}, ""},
      {"drawable", "btn_ok.9.png", {}, ""},
      {"drawable", "arrow.9.PNG", {}, ""},  // extensions are compared without regard to case
      {"drawable", "bg.xml", {}, ""},
      {"drawable-night", "photo.avif", {}, ""},
      {"mipmap", "ic_launcher.AVIF", {}, ""},
      {"mipmap-anydpi-v26", "ic_launcher.webp", {}, ""},
      {"raw", "intro.mp3", {}, ""},
      {"raw", "licence", {}, ""},
      {"xml", "schema.xsd", {}, ""},
      {"font", "noto_sans.ttf", {}, ""},
      {"values-zh-rcn", "Strings-Main 2.xml", {}, ""},
      {"layout", "_private.xml", {}, ""},
      {"layout", "a1.xml", {}, ""},
      {"layout", "newer.xml", {}, ""},
      // Names the build skips.
      {"drawable", ".DS_Store", {}, ""},
      {"drawable", "._Icon.png", {}, ""},
      {"drawable", "Thumbs.db", {}, ""},
      {"drawable", "picasa.ini", {}, ""},
      {"drawable", "CVS", {}, ""},
      {"drawable", "icon.png~", {}, ""},
      {"drawable", "icon.scc", {}, ""},
      // Not resource folders: types are told apart by case.
      {"images", "bad name.png", {}, ""},
      {"drawable_hdpi", "bad name.png", {}, ""},
      {"Drawable", "bad name.png", {}, ""},
      {"Drawable-hdpi", "bad name.png", {}, ""},
      // A type with qualifiers the build cannot place: once the folder is
      // fixed, its files are what the build meets next.
      {"drawable-hdpi-xhdpi", "Icon.png", BadCharacter, "I"},
      {"values-v21.1", "strings.txt", BadExtension, ".txt"},
      // A folder the build skips, with all in it.
      {"drawable-old~", "bad name.png", {}, ""},
      // Broken rules.
      {"drawable", "bad name-1.png", BadCharacter, " "},
      {"drawable", "ic-launcher.png", BadCharacter, "-"},
      {"drawable", "图标.png", BadCharacter, "图"},
      {"drawable", "Icon.png", BadCharacter, "I"},  // a refused rename keeps capitals
      {"drawable", "icon.big.png", BadCharacter, "."},
      {"raw", "backup.tar.gz", BadCharacter, "."},  // raw takes one extension
      {"raw", "intro.9.png", BadCharacter, "."},    // and no nine-patch image
      {"drawable", "\xD7\xCA.png", BadCharacter, "\xD7"},  // not UTF-8: one byte
      {"drawable", "2x.png", BadStart, "2"},
      {"layout", "new.xml", JavaKeyword, "new"},
      {"menu", "switch.xml", JavaKeyword, "switch"},
      {"drawable", "icon.png.bak", BadExtension, ".bak"},
      {"drawable", "ic_launcher.svg", BadExtension, ".svg"},
      {"mipmap", "icon", BadExtension, ""},
      {"anim", "fade.png", BadExtension, ".png"},
      {"values", "strings.txt", BadExtension, ".txt"},
      {"xml", "arrow.9.png", BadExtension, ".png"},  // ".9.png" is one extension only where images are
      {"layout", "photo.avif", BadExtension, ".avif"},
      {"font", "noto.woff", BadExtension, ".woff"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.folder + "/" + c.file);
    // The expected path is the bare file name, without the folder.
    const std::optional<Judged> expected =
        c.reason ? std::optional(Judged{c.file, *c.reason, c.detail}) : std::nullopt;
    EXPECT_EQ(judged(AndroidRules().judgeResourceFile(c.folder, c.file)), expected);
  }
}

TEST(AndroidRulesJudgeResourceFolder, TakesResourceTypesWithQualifiersAndSkippedNames) {
  for (const char* name : {"drawable-hdpi", "values-zh-rcn", "mipmap", "navigation", ".git", "_old", "CVS", "cvs"})
    EXPECT_EQ(judged(AndroidRules().judgeResourceFolder(name)), std::nullopt) << name;
  using enum AndroidReason;
  // The detail is the part before the first dash: "strings-en" gives "strings", and "-hdpi" gives
  // an empty word. In these rows the names without a dash get the ReadAsValues reason and those
  // with one do not. std::tuple deduces const char* for the literals, which gives rows of
  // different text lengths the one type that a braced list needs.
  for (const auto& [name, reason, word] :
       {std::tuple{"drawable_hdpi", NotAResourceTypeReadAsValues, "drawable_hdpi"},
        std::tuple{"images", NotAResourceTypeReadAsValues, "images"},
        std::tuple{"strings-en", NotAResourceType, "strings"}, std::tuple{"Drawable", NotAResourceTypeReadAsValues, "Drawable"},
        std::tuple{"Drawable-hdpi", NotAResourceType, "Drawable"}, std::tuple{"-hdpi", NotAResourceType, ""}})
    EXPECT_EQ(judged(AndroidRules().judgeResourceFolder(name)), (Judged{name, reason, word})) << name;
}

}  // namespace
}  // namespace rescase

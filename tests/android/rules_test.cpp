#include "android/rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "android_folder_names.h"
#include "tests/android/judged_problem.h"
#include "tests/android/scoped_environment.h"

namespace rescase {
namespace {

using test::judged;
using test::Judged;
using test::ScopedEnvironment;

struct FileCase {
  std::string folder, file;
  std::optional<AndroidReason> reason;  // none: the build takes the file
  std::string detail;
};

TEST(AndroidRulesJudgeResourceFile, AppliesTheBuildsRulesToFilesInResourceFolders) {
  using enum AndroidReason;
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
    const std::optional<Judged> expected =
        c.reason ? std::optional(Judged{c.file, *c.reason, c.detail}) : std::nullopt;
    EXPECT_EQ(judged(AndroidRules().judgeResourceFile(c.folder, c.file)), expected);
  }
}

TEST(AndroidRulesJudgeResourceFolder, TakesResourceTypesWithQualifiersAndSkippedNames) {
  for (const char* name : {"drawable-hdpi", "values-zh-rcn", "mipmap", "navigation", ".git", "_old", "CVS", "cvs"})
    EXPECT_EQ(judged(AndroidRules().judgeResourceFolder(name)), std::nullopt) << name;
  using enum AndroidReason;
  for (const auto& [name, reason, word] :
       {std::tuple{"drawable_hdpi", NotAResourceTypeReadAsValues, "drawable_hdpi"},
        std::tuple{"images", NotAResourceTypeReadAsValues, "images"},
        std::tuple{"strings-en", NotAResourceType, "strings"}, std::tuple{"Drawable", NotAResourceTypeReadAsValues, "Drawable"},
        std::tuple{"Drawable-hdpi", NotAResourceType, "Drawable"}, std::tuple{"-hdpi", NotAResourceType, ""}})
    EXPECT_EQ(judged(AndroidRules().judgeResourceFolder(name)), (Judged{name, reason, word})) << name;
}

// The folder names whose verdicts were confirmed on the build's own parser.
TEST(AndroidRulesJudgeResourceFolder, GivesTheBuildsVerdictOnEachConfirmedName) {
  std::string_view table = kAndroidFolderNames;
  int names = 0;
  while (!table.empty()) {
    const std::string_view line = table.substr(0, table.find('\n'));
    table.remove_prefix(std::min(line.size() + 1, table.size()));
    if (line.empty()) continue;
    const std::size_t tab = line.find('\t'), secondTab = line.find('\t', tab + 1);
    ASSERT_NE(secondTab, std::string_view::npos) << line;
    const std::string name(line.substr(0, tab));
    const std::string_view verdict = line.substr(tab + 1, secondTab - tab - 1), why = line.substr(secondTab + 1);
    ASSERT_TRUE(verdict == "valid" || verdict == "invalid") << line;
    ++names;
    SCOPED_TRACE(line);
    const std::optional<AndroidProblem> problem = AndroidRules().judgeResourceFolder(name);
    if (verdict == "valid") {
      EXPECT_EQ(judged(problem), std::nullopt);
      continue;
    }
    const bool noType = why.find("not a resource folder type") != std::string_view::npos;
    const AndroidReason reason = !noType                                   ? AndroidReason::InvalidQualifiers
                                 : name.find('-') == std::string::npos ? AndroidReason::NotAResourceTypeReadAsValues
                                                                           : AndroidReason::NotAResourceType;
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->path, name);
    EXPECT_EQ(problem->reason, reason);
  }
  EXPECT_EQ(names, 96);  // the whole table was read
}

// Where the build stops, and the quirks that the confirmed names leave out.
TEST(AndroidRulesJudgeResourceFolder, NamesThePartWhereTheBuildStops) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"layout-land-sw600dp", "sw600dp"},      // out of order
      {"values-night-notnight", "notnight"},  // a slot taken twice
      {"values-en-US", "US"},                 // as it is written
      {"values-", ""},
      {"drawable--hdpi", ""},
      {"values-en-rUS-", ""},
      {"values-en-rU1", std::nullopt},  // the region's third character is never looked at
      {"values-en-r1U", "r1U"},
      {"values-en-r\xC3\xA9U", std::nullopt},  // its second may be any letter
      {"values-es-r419", "r419"},
      {"values-rUS", std::nullopt},  // the language "rus"
      {"values-mcc310-rUS", std::nullopt},
      {"drawable-dpi", std::nullopt},
      {"values-b+car", std::nullopt},
      {"values-b+", "b+"},
      {"values-b+engl", "b+engl"},
      {"values-b+en+", std::nullopt},
      {"values-B+JA+JP+U+CA+JAPANESE", std::nullopt},
      {"values-b+sr+Latn-rRS", std::nullopt},
      {"values-\xE4\xB8\xAD\xE6\x96\x87", std::nullopt},  // two letters of any script
      {"values-\xE2\x82\xAC\xE2\x82\xAC", "\xE2\x82\xAC\xE2\x82\xAC"},  // but letters
      {"values-a\xF0\x90\x90\x80", "a\xF0\x90\x90\x80"},  // Java sees "a" and two halves of a pair, no letters
      {"values-\xE2\x84\xAA" "eyssoft", std::nullopt},  // in Java's lower case the Kelvin sign is "k"
      {"values-\xC4\xB0\xC4\xB0", "\xC4\xB0\xC4\xB0"},  // and this "I" an "i" with a combining dot
      {"values-\xD7\xCA", "\xD7\xCA"},  // not UTF-8: Java reads U+FFFD
      {"drawable-0160dpi", std::nullopt},
      {"drawable-65534dpi", std::nullopt},
      {"drawable-600dpi", "600dpi"},
      {"drawable-99999999999dpi", "99999999999dpi"},  // the build's parser throws here
      {"layout-sw02147483647dp", std::nullopt},
      {"layout-sw2147483648dp", "sw2147483648dp"},
      {"values-mnc0000", "mnc0000"},
      {"values-12key", std::nullopt},
      {"values-2147483647x1", std::nullopt},
      {"values-320x", "320x"},
      {"values-v2147483647", std::nullopt},
      {"values-ldrtl-mcc310", "mcc310"},
  };
  for (const auto& [name, part] : cases) {
    SCOPED_TRACE(name);
    const std::optional<Judged> expected =
        part ? std::optional(Judged{name, AndroidReason::InvalidQualifiers, *part}) : std::nullopt;
    EXPECT_EQ(judged(AndroidRules().judgeResourceFolder(name)), expected);
  }
}

// What each slot takes, in the build's order, a sample of forms per slot.
// Every form fits its slot alone, so a name is taken exactly when its parts'
// slots rise, but for a region, which may follow a language.
constexpr int kNoSlot = -1, kLocale = 2;
struct Form {
  std::string_view text;
  int slot;
  bool region = false;  // "r" and a letter and one more: a region right after a language
};

const std::vector<Form>& forms() {
  static const std::vector<Form> table = [] {
    const std::vector<std::vector<std::string_view>> bySlot = {
        {"mcc310", "mcc000", "mcc999"},
        {"mnc4", "mnc04", "mnc004", "mnc00"},
        {"en", "fr", "zho", "tv", "sw", "dpi", "mcc", "\xC3\xA9\xC3\xA9", "b+sr+latn", "b+es+419", "b+12", "b+car",
         "b+en+", "b+ja+jp+u+ca+japanese"},
        {"ldltr", "ldrtl"},
        {"sw0dp", "sw600dp", "sw0600dp", "sw2147483647dp"},
        {"w720dp", "w0dp"},
        {"h1024dp"},
        {"small", "normal", "large", "xlarge"},
        {"long", "notlong"},
        {"round", "notround"},
        {"widecg", "nowidecg"},
        {"highdr", "lowdr"},
        {"port", "land", "square"},
        {"car", "desk", "television", "appliance", "watch", "vrheadset"},
        {"night", "notnight"},
        {"ldpi", "mdpi", "tvdpi", "hdpi", "xhdpi", "xxhdpi", "xxxhdpi", "nodpi", "anydpi", "140dpi", "213dpi", "480dpi",
         "0160dpi", "65535dpi"},
        {"notouch", "stylus", "finger"},
        {"keysexposed", "keyshidden", "keyssoft"},
        {"nokeys", "qwerty", "12key", "twelvekey"},
        {"navexposed", "navhidden"},
        {"nonav", "dpad", "trackball", "wheel"},
        {"320x480", "480x320", "1x1"},
        {"v0", "v21", "v26", "v2147483647"},
    };
    std::vector<Form> all;
    for (int slot = 0; slot < int(bySlot.size()); ++slot)
      for (std::string_view text : bySlot[slot]) all.push_back({text, slot});
    for (std::string_view text : {"rus", "rcn", "rgb"}) all.push_back({text, kLocale, true});  // else languages
    for (std::string_view text : {"ru1", "r\xC3\xA9" "1"}) all.push_back({text, kNoSlot, true});
    for (std::string_view text : {"", "xxxxhdpi", "100dpi", "99999999999dpi", "v", "v21.1", "v2147483648", "sw600",
                                  "sw2147483648dp", "mcc3100", "mnc0000", "e", "en_us", "b+", "b+e", "dark", "r1u",
                                  "rusa", "480x"})
      all.push_back({text, kNoSlot});
    return all;
  }();
  return table;
}

// The index of the first part the build cannot place, from the ordering
// rule: each slot after the last one taken, a region only right after a
// language.
std::optional<std::size_t> firstUnplaced(const std::vector<Form>& parts) {
  int open = 0;
  bool afterLanguage = false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (std::exchange(afterLanguage, false) && parts[i].region) continue;
    if (parts[i].slot < open) return i;  // kNoSlot among them
    open = parts[i].slot + 1;
    afterLanguage = parts[i].slot == kLocale;
  }
  return std::nullopt;
}

TEST(AndroidRulesJudgeResourceFolder, AgreesWithTheSlotOrderOnGeneratedNames) {
  constexpr std::string_view kTypes[] = {"anim", "animator", "color", "drawable", "font", "interpolator", "layout",
                                         "menu", "mipmap", "navigation", "raw", "transition", "values", "xml"};
  std::vector<std::vector<const Form*>> bySlot(23);
  std::vector<const Form*> regions, strays;
  for (const Form& form : forms()) {
    if (form.slot != kNoSlot) bySlot[form.slot].push_back(&form);
    if (form.region) regions.push_back(&form);
    if (form.slot == kNoSlot) strays.push_back(&form);
  }
  std::mt19937 random(20240611);  // its outputs are fixed by the standard; distributions are not
  const auto pick = [&](const auto& from) { return from[random() % std::size(from)]; };
  const auto chance = [&](unsigned inEvery) { return random() % inEvery == 0; };
  int taken = 0, stopped = 0;
  for (int round = 0; round < 4000; ++round) {
    std::vector<Form> parts;
    for (int slot = 0; slot < 23; ++slot) {
      if (!chance(4)) continue;
      parts.push_back(*pick(bySlot[slot]));
      if (slot == kLocale && chance(2)) parts.push_back(*pick(regions));
    }
    if (!parts.empty() && chance(4)) std::swap(parts[random() % parts.size()], parts[random() % parts.size()]);
    if (!parts.empty() && chance(6)) {  // the same slot again
      const std::size_t at = random() % parts.size();
      if (parts[at].slot != kNoSlot) parts.insert(parts.begin() + at + 1, *pick(bySlot[parts[at].slot]));
    }
    if (chance(6)) parts.insert(parts.begin() + random() % (parts.size() + 1), *pick(strays));
    if (chance(8)) parts.insert(parts.begin() + random() % (parts.size() + 1), *pick(regions));

    std::string name(pick(kTypes)), stop;
    const bool typeInCapitals = !parts.empty() && chance(25);
    if (typeInCapitals) name[0] = char(name[0] - 'a' + 'A');
    const std::optional<std::size_t> unplaced = firstUnplaced(parts);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      std::string part(parts[i].text);
      for (char& c : part)  // the qualifiers' case never matters
        if (c >= 'a' && c <= 'z' && chance(3)) c = char(c - 'a' + 'A');
      (name += '-') += part;
      if (unplaced == i) stop = part;
    }
    SCOPED_TRACE(name);
    const std::optional<Judged> got = judged(AndroidRules().judgeResourceFolder(name));
    if (typeInCapitals) {
      EXPECT_EQ(got, (Judged{name, AndroidReason::NotAResourceType, name.substr(0, name.find('-'))}));
    } else if (unplaced) {
      EXPECT_EQ(got, (Judged{name, AndroidReason::InvalidQualifiers, stop}));
      ++stopped;
    } else {
      EXPECT_EQ(got, std::nullopt);
      ++taken;
    }
  }
  // Both outcomes, often: the generator is no one-sided test.
  EXPECT_GT(taken, 1000);
  EXPECT_GT(stopped, 1000);
}

bool folderSkipped(const AndroidRules& rules, std::string_view name) {
  return !rules.judgeResourceFolder(name).has_value();
}

bool fileSkipped(const AndroidRules& rules, std::string_view folder, std::string_view name) {
  return !rules.judgeResourceFile(folder, name).has_value();
}

TEST(AndroidRulesIgnoreList, SkipsTheBuildsDefaultsWithoutRegardToCase) {
  const AndroidRules rules;
  for (const char* name : {".svn", ".GIT", ".idea", "CVS", "cvs", "_old", "thumbs.db", "Picasa.INI", "drawable-old~",
                           "values.SCC"})
    EXPECT_TRUE(folderSkipped(rules, name)) << name;
  for (const char* name : {"old_", "drawable-_old", "cvs-x"}) EXPECT_FALSE(folderSkipped(rules, name)) << name;
  for (const char* name : {".DS_Store", "THUMBS.DB", "cvs", "icon.png~", "icon.SCC"})
    EXPECT_TRUE(fileSkipped(rules, "drawable", name)) << name;
  EXPECT_FALSE(fileSkipped(rules, "drawable", "_Icon.png"));  // "_" skips folders only
}

TEST(AndroidRulesIgnoreList, GivenPatternsReplaceTheDefaults) {
  const AndroidRules rules("!<dir>images:<file>*.BAK:Tmp*:!<dir>:");
  EXPECT_TRUE(folderSkipped(rules, "Images"));
  EXPECT_FALSE(fileSkipped(rules, "drawable", "images"));  // a folder's pattern
  EXPECT_TRUE(fileSkipped(rules, "drawable", "icon.png.bak"));
  EXPECT_FALSE(folderSkipped(rules, "icon.png.bak"));  // a file's pattern
  EXPECT_TRUE(folderSkipped(rules, "tmp-hdpi"));
  EXPECT_TRUE(fileSkipped(rules, "drawable", "TMP 1.png"));
  EXPECT_TRUE(fileSkipped(rules, "tmp-drawable", "Icon.png"));  // all in a skipped folder
  // The defaults are gone.
  EXPECT_EQ(judged(rules.judgeResourceFile("drawable", "Icon.png")),
            (Judged{"Icon.png", AndroidReason::BadCharacter, "I"}));
  EXPECT_EQ(judged(rules.judgeResourceFolder(".git")),
            (Judged{".git", AndroidReason::NotAResourceTypeReadAsValues, ".git"}));
  EXPECT_EQ(judged(rules.judgeResourceFile("drawable", ".DS_Store")),
            (Judged{".DS_Store", AndroidReason::BadExtension, ".DS_Store"}));
}

TEST(AndroidRulesIgnoreList, TakesTheEdgesOfTheSettingAsTheBuildDoes) {
  struct EdgeCase {
    const char* patterns;
    bool skipsFolders, skipsFiles, defaults, buildStops;
  };
  const EdgeCase cases[] = {
      {"", false, false, true, false},  // empty: the defaults
      {"*", true, true, false, false},  // a lone "*": every name
      {"!*", true, true, false, false},
      {"<dir>*", true, true, false, false},  // every folder, and so all in them
      {"<file>*", false, true, false, false},
      {"**", false, false, false, false},  // names ending in "*"
      {"!", false, false, true, true},     // the build stops; the defaults here
      {"<dir>images:!:*.bak", false, false, true, true},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.patterns);
    const AndroidRules rules(c.patterns);
    EXPECT_EQ(folderSkipped(rules, "Drawable-Old"), c.skipsFolders);
    EXPECT_EQ(fileSkipped(rules, "drawable", "Icon.png"), c.skipsFiles);
    EXPECT_EQ(folderSkipped(rules, ".git"), c.defaults || c.skipsFolders);
    EXPECT_EQ(judged(rules.settingProblem()),
              c.buildStops ? std::optional(Judged{"", AndroidReason::IgnoreSettingRejected, c.patterns}) : std::nullopt);
  }
}

TEST(AndroidRulesIgnoreList, ComesFromTheEnvironmentWhenSetToSomething) {
  {
    const ScopedEnvironment unset("ANDROID_AAPT_IGNORE", nullptr);
    EXPECT_TRUE(folderSkipped(AndroidRules::fromEnvironment(), ".git"));
    EXPECT_FALSE(folderSkipped(AndroidRules::fromEnvironment(), "images"));
  }
  {
    const ScopedEnvironment set("ANDROID_AAPT_IGNORE", "<dir>images");
    EXPECT_TRUE(folderSkipped(AndroidRules::fromEnvironment(), "images"));
    EXPECT_FALSE(folderSkipped(AndroidRules::fromEnvironment(), ".git"));
  }
#ifndef _WIN32  // Windows' C library cannot hold a variable set to nothing
  const ScopedEnvironment empty("ANDROID_AAPT_IGNORE", "");
  EXPECT_TRUE(folderSkipped(AndroidRules::fromEnvironment(), ".git"));
#endif
}

// Where the build compares without regard to case, a character matches
// another when their upper-case forms match or the lower-case forms of
// those do, as in Java: beyond A-Z, four characters match ASCII letters.
TEST(AndroidRulesJavaCase, ComparesExtensionsAndIgnoredNamesAsJavaDoes) {
  using enum AndroidReason;
  struct CaseFold {
    const char* patterns;  // none: the defaults
    const char* folder;
    const char* file;  // none: the folder is judged
    std::optional<AndroidReason> reason;
    const char* detail;
  };
  const CaseFold cases[] = {
      {nullptr, "drawable", "foo.g\u0131f", {}, ""},            // dotless i: a GIF
      {nullptr, "drawable", "foo.G\u0130F", {}, ""},            // capital I with dot above
      {nullptr, "drawable", "arrow.9.PNG", {}, ""},
      {nullptr, "xml", "schema.x\u017Fd", {}, ""},              // long s
      {nullptr, "drawable", "foo.g\u0131ff", BadExtension, ".g\u0131ff"},
      {nullptr, "drawable", "foo.\u0261if", BadExtension, ".\u0261if"},  // script g is no g
      {nullptr, "drawable", "thumb\u017F.db", {}, ""},           // ignored: thumbs.db
      {nullptr, "drawable", "P\u0130CASA.\u0130N\u0130", {}, ""},
      {nullptr, "p\u0131casa.\u0131n\u0131", nullptr, {}, ""},  // a folder too
      {"<file>*.bak", "drawable", "notes.ba\u212A", {}, ""},     // Kelvin sign
      {"<file>*.bak", "drawable", "notes.bac", BadExtension, ".bac"},
      {"<dir>\u00FCbung*", "\u00DCBUNG-alt", nullptr, {}, ""},  // beyond ASCII both ways
      {"<dir>\u0131cons", "ICONS", nullptr, {}, ""},
      {"<dir>strasse", "stra\u00DFe", nullptr, NotAResourceTypeReadAsValues, "stra\u00DFe"},  // one character
      {"<dir>\u212A*", "kept-old", nullptr, {}, ""},
  };
  for (const CaseFold& c : cases) {
    const std::string folder = c.folder;
    const std::optional<std::string> file = c.file ? std::optional<std::string>(c.file) : std::nullopt;
    SCOPED_TRACE(folder + "/" + file.value_or(""));
    const AndroidRules rules = c.patterns ? AndroidRules(c.patterns) : AndroidRules();
    const std::string& name = file ? *file : folder;
    const std::optional<Judged> expected =
        c.reason ? std::optional(Judged{name, *c.reason, c.detail}) : std::nullopt;
    EXPECT_EQ(judged(file ? rules.judgeResourceFile(folder, *file) : rules.judgeResourceFolder(folder)), expected);
  }
}

// Two folders whose files are one resource each when their names are the
// same: one configuration, however spelled; the pairs on disk are in
// build_verdicts_test.cpp.
TEST(AndroidRulesResourceGroup, NormalisesTheQualifiersAsTheBuildPrintsThem) {
  struct Group {
    const char* folder;
    std::optional<std::string> group;  // none: no file resources, or none the build reads
  };
  const Group cases[] = {
      {"drawable", "drawable"},
      {"drawable-mcc099", "drawable"},
      {"drawable-mcc310-mnc000", "drawable-mcc310"},
      {"drawable-mcc310-MNC4", "drawable-mcc310-mnc004"},
      {"drawable-b+EN+us", "drawable-en-rUS"},
      {"drawable-en-rus", "drawable-en-rUS"},
      {"drawable-b+de", "drawable-de"},
      {"drawable-b+es+419", "drawable-b+es+419"},
      {"drawable-B+SR+LATN", "drawable-b+sr+Latn"},
      {"drawable-b+zh+Hans+CN", "drawable-b+zh+Hans+CN"},
      {"drawable-b+sr+Latn-rRS", "drawable-sr-rRS"},
      {"drawable-b+ja+JP+u+ca+japanese", "drawable-b+ja+JP+u+ca+japanese"},
      {"drawable-b+car", "drawable-car"},
      {"drawable-car", "drawable-car-v8"},
      {"layout-sw0600dp", "layout-sw600dp-v13"},
      {"layout-w820dp-h400dp", "layout-w820dp-h400dp-v13"},
      {"drawable-480dpi", "drawable-xxhdpi-v4"},
      {"drawable-65534dpi", "drawable-anydpi-v4"},
      {"drawable-213DPI-v3", "drawable-tvdpi-v4"},
      {"drawable-hdpi-v21", "drawable-hdpi-v21"},
      {"drawable-v0", "drawable-v0"},
      {"drawable-320x480", "drawable-480x320"},
      {"drawable-twelvekey", "drawable-12key"},
      {"drawable-watch-night", "drawable-watch-night-v20"},
      {"drawable-vrheadset", "drawable-vrheadset-v26"},
      {"drawable-ldrtl-round-widecg-highdr", "drawable-ldrtl-round-widecg-highdr-v26"},
      {"drawable-large-long-port", "drawable-large-long-port-v4"},
      {"drawable-en-rU1", "drawable-en-rU1"},
      {"drawable-\u212Aeyshidden", "drawable-keyshidden"},  // Java lower-cases the Kelvin sign to k
      {"raw-land", "raw-land"},
      {"values-night", std::nullopt},  // values resources are by content
      {"Drawable-hdpi", std::nullopt},
      {"drawable-hdpi-xhdpi", std::nullopt},
      {"drawable-old~", std::nullopt},
  };
  const AndroidRules rules;
  for (const Group& c : cases) EXPECT_EQ(rules.resourceGroupOf(c.folder), c.group) << c.folder;
}

}  // namespace
}  // namespace rescase

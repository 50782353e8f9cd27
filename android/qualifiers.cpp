#include "android/qualifiers.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "android/unicode_letters.h"
#include "rename/lower_case.h"

namespace rescase {
namespace {

// In the build's order.
enum class Slot {
  MobileCountryCode,
  MobileNetworkCode,
  Locale,
  LayoutDirection,
  SmallestWidth,
  AvailableWidth,
  AvailableHeight,
  ScreenSize,
  ScreenAspect,
  RoundScreen,
  WideColourGamut,
  HighDynamicRange,
  Orientation,
  UiMode,
  NightMode,
  Density,
  Touchscreen,
  KeyboardAvailability,
  TextInput,
  NavigationAvailability,
  Navigation,
  ScreenDimension,
  PlatformVersion,
};
constexpr int kSlotCount = int(Slot::PlatformVersion) + 1;

constexpr std::string_view kLayoutDirections[] = {"ldltr", "ldrtl"};
constexpr std::string_view kScreenSizes[] = {"small", "normal", "large", "xlarge"};
constexpr std::string_view kScreenAspects[] = {"long", "notlong"};
constexpr std::string_view kRoundScreens[] = {"round", "notround"};
constexpr std::string_view kWideColourGamuts[] = {"widecg", "nowidecg"};
constexpr std::string_view kHighDynamicRanges[] = {"highdr", "lowdr"};
constexpr std::string_view kOrientations[] = {"port", "land", "square"};
// The normal mode's word is empty, and an empty part is no qualifier.
constexpr std::string_view kUiModes[] = {"car", "desk", "television", "appliance", "watch", "vrheadset"};
constexpr std::string_view kNightModes[] = {"night", "notnight"};
// The named buckets that are numbers ("140dpi") are among kDensityValues.
constexpr std::string_view kDensityNames[] = {"ldpi",   "mdpi",    "tvdpi", "hdpi",  "xhdpi",
                                              "xxhdpi", "xxxhdpi", "nodpi", "anydpi"};
constexpr int kDensityValues[] = {120, 140, 160, 180, 200, 213, 220, 240, 260, 280, 300,
                                  320, 340, 360, 400, 420, 440, 480, 560, 640, 65534, 65535};
constexpr std::string_view kTouchscreens[] = {"notouch", "stylus", "finger"};
constexpr std::string_view kKeyboardAvailabilities[] = {"keysexposed", "keyshidden", "keyssoft"};
constexpr std::string_view kTextInputs[] = {"nokeys", "qwerty", "12key", "twelvekey"};
constexpr std::string_view kNavigationAvailabilities[] = {"navexposed", "navhidden"};
constexpr std::string_view kNavigations[] = {"nonav", "dpad", "trackball", "wheel"};

// Every test below is of a part in Java's lower case, never empty.

bool isOneOf(std::string_view part, std::span<const std::string_view> words) {
  // The first letters tell most apart, without a call.
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view word) { return word.front() == part.front() && word == part; });
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }  // Java's \d: ASCII only

// The text between `prefix` and `suffix` when the part has both and only
// ASCII digits between them; else empty.
std::string_view digitsBetween(std::string_view part, std::string_view prefix, std::string_view suffix) {
  if (part.size() <= prefix.size() + suffix.size() || !part.starts_with(prefix) || !part.ends_with(suffix)) return {};
  const std::string_view digits = part.substr(prefix.size(), part.size() - prefix.size() - suffix.size());
  return std::all_of(digits.begin(), digits.end(), isDigit) ? digits : std::string_view();
}

// The value of ASCII digits when it fits a Java int, leading zeros and all.
std::optional<int> javaInt(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  constexpr std::string_view kLargest = "2147483647";
  if (digits.size() > kLargest.size() || (digits.size() == kLargest.size() && digits > kLargest)) return std::nullopt;
  int value = 0;
  for (char c : digits) value = 10 * value + (c - '0');
  return value;
}

bool isNumberBetween(std::string_view part, std::string_view prefix, std::string_view suffix) {
  return javaInt(digitsBetween(part, prefix, suffix)).has_value();
}

bool isDensity(std::string_view part) {
  // A number too large for an int makes the build's parser throw, which
  // stops it at this part just as a part that fits no slot does.
  const std::optional<int> value = javaInt(digitsBetween(part, "", "dpi"));
  return isOneOf(part, kDensityNames) ||
         (value && std::find(std::begin(kDensityValues), std::end(kDensityValues), *value) != std::end(kDensityValues));
}

bool isScreenDimension(std::string_view part) {
  const std::size_t x = std::min(part.find('x'), part.size());
  return isNumberBetween(part.substr(0, x), "", "") && isNumberBetween(part.substr(std::min(x + 1, part.size())), "", "");
}

// The first code units of a text as Java holds it (UTF-16): a byte that is
// no UTF-8 is read as U+FFFD.
struct JavaUnits {
  std::array<char16_t, 3> first;
  std::size_t count;  // past 3: more than three, not all counted
};

JavaUnits javaUnits(std::string_view text) {
  JavaUnits units{{}, 0};
  const auto add = [&](char16_t unit) {
    if (units.count < units.first.size()) units.first[units.count] = unit;
    ++units.count;
  };
  while (!text.empty() && units.count <= units.first.size()) {
    const std::optional<Utf8Character> character = decodeUtf8(text);
    const char32_t codePoint = character ? character->codePoint : 0xFFFD;
    text.remove_prefix(character ? character->length : 1);
    if (codePoint < 0x10000) {
      add(char16_t(codePoint));
    } else {
      add(char16_t(0xD800 + ((codePoint - 0x10000) >> 10)));
      add(char16_t(0xDC00 + (codePoint & 0x3FF)));
    }
  }
  return units;
}

// The loose test: two or three letters of any script, no list of languages;
// "car" is the UI mode.
bool isLanguage(std::string_view part) {
  const JavaUnits units = javaUnits(part);
  return (units.count == 2 || units.count == 3) &&
         std::all_of(units.first.begin(), units.first.begin() + units.count, isLetter) &&
         part != "car";
}

// "b+" and BCP 47 subtags joined by "+": only the first, the language, is
// checked, for its length alone.
bool isLanguageTag(std::string_view part) {
  if (!part.starts_with("b+")) return false;
  const std::string_view language = part.substr(2, part.find('+', 2) - 2);
  const std::size_t count = javaUnits(language).count;
  return count == 2 || count == 3;
}

// Tried on the part after a language as it is, not in lower case: "r" or
// "R", three code units, the second a letter. The third is never looked at.
bool isRegion(std::string_view part) {
  const JavaUnits units = javaUnits(part);
  return units.count == 3 && (units.first[0] == u'r' || units.first[0] == u'R') && isLetter(units.first[1]);
}

bool accepts(Slot slot, std::string_view part) {
  switch (slot) {
    case Slot::MobileCountryCode: return digitsBetween(part, "mcc", "").size() == 3;
    case Slot::MobileNetworkCode: {
      const std::size_t digits = digitsBetween(part, "mnc", "").size();
      return digits >= 1 && digits <= 3;
    }
    case Slot::Locale: return isLanguage(part) || isLanguageTag(part);
    case Slot::LayoutDirection: return isOneOf(part, kLayoutDirections);
    case Slot::SmallestWidth: return isNumberBetween(part, "sw", "dp");
    case Slot::AvailableWidth: return isNumberBetween(part, "w", "dp");
    case Slot::AvailableHeight: return isNumberBetween(part, "h", "dp");
    case Slot::ScreenSize: return isOneOf(part, kScreenSizes);
    case Slot::ScreenAspect: return isOneOf(part, kScreenAspects);
    case Slot::RoundScreen: return isOneOf(part, kRoundScreens);
    case Slot::WideColourGamut: return isOneOf(part, kWideColourGamuts);
    case Slot::HighDynamicRange: return isOneOf(part, kHighDynamicRanges);
    case Slot::Orientation: return isOneOf(part, kOrientations);
    case Slot::UiMode: return isOneOf(part, kUiModes);
    case Slot::NightMode: return isOneOf(part, kNightModes);
    case Slot::Density: return isDensity(part);
    case Slot::Touchscreen: return isOneOf(part, kTouchscreens);
    case Slot::KeyboardAvailability: return isOneOf(part, kKeyboardAvailabilities);
    case Slot::TextInput: return isOneOf(part, kTextInputs);
    case Slot::NavigationAvailability: return isOneOf(part, kNavigationAvailabilities);
    case Slot::Navigation: return isOneOf(part, kNavigations);
    case Slot::ScreenDimension: return isScreenDimension(part);
    case Slot::PlatformVersion: return isNumberBetween(part, "v", "");
  }
  return false;
}

// The part as Java lower-cases it (Locale.US), as far as that tells parts
// apart: A-Z become a-z, and the lower case of any other letter is a letter
// of the same length, except two: KELVIN SIGN becomes "k", and CAPITAL I
// WITH DOT ABOVE "i" and a combining dot, two code units of which one is no
// letter.
std::string_view javaLowerCase(std::string_view part, std::string& room) {
  constexpr std::string_view kKelvin = "\xE2\x84\xAA", kCapitalIWithDot = "\xC4\xB0";
  room.clear();
  for (std::string_view rest = part; !rest.empty();) {
    if (rest.starts_with(kKelvin)) {
      room += 'k';
      rest.remove_prefix(kKelvin.size());
    } else if (rest.starts_with(kCapitalIWithDot)) {
      room += "i\xCC\x87";
      rest.remove_prefix(kCapitalIWithDot.size());
    } else {
      room += lowerCase(rest.front());
      rest.remove_prefix(1);
    }
  }
  return room;
}

// The version that a placed part implies, the build's "added API" of its
// qualifier: 1 for those from the start.
int impliedVersion(Slot slot, std::string_view part) {
  switch (slot) {
    case Slot::LayoutDirection: return 17;
    case Slot::SmallestWidth:
    case Slot::AvailableWidth:
    case Slot::AvailableHeight: return 13;
    case Slot::ScreenSize:
    case Slot::ScreenAspect:
    case Slot::Density: return 4;
    case Slot::RoundScreen: return 23;
    case Slot::WideColourGamut:
    case Slot::HighDynamicRange: return 26;
    case Slot::NightMode: return 8;
    case Slot::UiMode: {
      constexpr int kSince[] = {8, 8, 13, 16, 20, 26};  // as kUiModes
      return kSince[std::find(std::begin(kUiModes), std::end(kUiModes), part) - std::begin(kUiModes)];
    }
    default: return 1;
  }
}

std::string decimal(std::optional<int> value) { return std::to_string(value.value_or(0)); }

// A density by its bucket, in the bucket's one spelling.
std::string_view densityName(std::string_view part) {
  struct Bucket {
    int value;
    std::string_view name;
  };
  constexpr Bucket kBuckets[] = {{120, "ldpi"},   {140, "140dpi"},  {160, "mdpi"},    {180, "180dpi"}, {200, "200dpi"},
                                 {213, "tvdpi"},  {220, "220dpi"},  {240, "hdpi"},    {260, "260dpi"}, {280, "280dpi"},
                                 {300, "300dpi"}, {320, "xhdpi"},   {340, "340dpi"},  {360, "360dpi"}, {400, "400dpi"},
                                 {420, "420dpi"}, {440, "440dpi"},  {480, "xxhdpi"},  {560, "560dpi"}, {640, "xxxhdpi"},
                                 {65534, "anydpi"}, {65535, "nodpi"}};
  for (const Bucket& bucket : kBuckets)
    if (bucket.name == part) return bucket.name;
  const std::optional<int> value = javaInt(digitsBetween(part, "", "dpi"));
  for (const Bucket& bucket : kBuckets)
    if (value == bucket.value) return bucket.name;
  return part;
}

std::string asciiUpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return upper;
}

// A "b+" tag in lower case as the build prints it: the language, a script
// of four letters in title case, a region of two or three in capitals, and
// what follows as it is; "b+en+US" and "b+de" in the plain form, "en-rUS"
// and "de". `region`, from an "-r" part after the tag, replaces the tag's
// region and with it the "b+" form and the script.
std::string languageTag(std::string_view tag, std::string_view region) {
  std::vector<std::string_view> subtags;
  for (std::size_t start = 2; start <= tag.size();) {
    const std::size_t end = std::min(tag.find('+', start), tag.size());
    subtags.push_back(tag.substr(start, end - start));
    start = end + 1;
  }
  const std::string_view language = subtags[0];
  if (!region.empty()) return std::string(language) + "-r" + std::string(region);
  std::size_t next = 1;
  std::string script, tagRegion;
  if (next < subtags.size() && subtags[next].size() == 4) {
    script = subtags[next++];
    script[0] = asciiUpperCase(script.substr(0, 1))[0];
  }
  if (next < subtags.size() && (subtags[next].size() == 2 || subtags[next].size() == 3))
    tagRegion = asciiUpperCase(subtags[next++]);
  if (script.empty() && tagRegion.size() != 3 && next == subtags.size())
    return tagRegion.empty() ? std::string(language) : std::string(language) + "-r" + tagRegion;
  std::string printed = "b+" + std::string(language);
  if (!script.empty()) printed += "+" + script;
  if (!tagRegion.empty()) printed += "+" + tagRegion;
  for (; next < subtags.size(); ++next) printed += "+" + std::string(subtags[next]);
  return printed;
}

// A placed part as the build prints it, `part` in Java's lower case; empty
// for a value that prints as nothing. The locale and the version are the
// caller's.
std::string printed(Slot slot, std::string_view part) {
  switch (slot) {
    case Slot::MobileCountryCode:
      return javaInt(part.substr(3)).value_or(0) < 100 ? std::string() : std::string(part);
    case Slot::MobileNetworkCode: {
      const int code = javaInt(part.substr(3)).value_or(0);
      if (code == 0) return {};
      std::string digits = std::to_string(code);
      return "mnc" + std::string(3 - std::min<std::size_t>(3, digits.size()), '0') + digits;
    }
    case Slot::SmallestWidth: return "sw" + decimal(javaInt(digitsBetween(part, "sw", "dp"))) + "dp";
    case Slot::AvailableWidth: return "w" + decimal(javaInt(digitsBetween(part, "w", "dp"))) + "dp";
    case Slot::AvailableHeight: return "h" + decimal(javaInt(digitsBetween(part, "h", "dp"))) + "dp";
    case Slot::Density: return std::string(densityName(part));
    case Slot::TextInput: return part == "twelvekey" ? "12key" : std::string(part);
    case Slot::ScreenDimension: {
      const std::size_t x = part.find('x');
      const int first = javaInt(part.substr(0, x)).value_or(0), second = javaInt(part.substr(x + 1)).value_or(0);
      return std::to_string(std::max(first, second)) + "x" + std::to_string(std::min(first, second));
    }
    default: return std::string(part);
  }
}

// Places every part in its slot, as the build does; with `normalised`,
// prints them back into it. The part where the build stops, or none.
std::optional<std::string_view> placeQualifiers(std::string_view qualifiers, std::string* normalised) {
  std::string room;  // a part's lower case; allocates only for parts longer than any short string
  int open = 0;  // the first slot still open
  bool afterLanguage = false;
  std::string language;  // of the locale slot, lower case, until its region is known
  std::optional<int> version;
  int implied = 1;
  const auto add = [&](std::string_view segment) {
    if (segment.empty()) return;
    if (!normalised->empty()) *normalised += '-';
    *normalised += segment;
  };
  const auto endLocale = [&](std::string_view region) {
    if (language.empty()) return;
    add(language.starts_with("b+") ? languageTag(language, region)
        : region.empty()           ? language
                                   : language + "-r" + std::string(region));
    language.clear();
  };
  if (normalised) normalised->clear();
  for (std::size_t start = 0; start <= qualifiers.size();) {
    const std::size_t end = std::min(qualifiers.find('-', start), qualifiers.size());
    const std::string_view part = qualifiers.substr(start, end - start);
    start = end + 1;
    if (std::exchange(afterLanguage, false) && isRegion(part)) {
      // Java upper-cases the region; a letter beyond ASCII keeps its case here.
      if (normalised) endLocale(asciiUpperCase(part.substr(1)));
      continue;
    }
    if (normalised) endLocale({});
    if (part.empty()) return part;  // no slot takes one
    const std::string_view lowered = javaLowerCase(part, room);
    int slot = open;
    while (slot < kSlotCount && !accepts(Slot(slot), lowered)) ++slot;
    if (slot == kSlotCount) return part;
    open = slot + 1;
    afterLanguage = Slot(slot) == Slot::Locale;
    if (!normalised) continue;
    implied = std::max(implied, impliedVersion(Slot(slot), lowered));
    if (Slot(slot) == Slot::Locale)
      language = lowered;
    else if (Slot(slot) == Slot::PlatformVersion)
      version = javaInt(lowered.substr(1));
    else
      add(printed(Slot(slot), lowered));
  }
  if (!normalised) return std::nullopt;
  endLocale({});
  if (implied > 1 && version.value_or(0) < implied) version = implied;
  if (version) add("v" + std::to_string(*version));
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> firstUnplacedQualifier(std::string_view qualifiers) {
  return placeQualifiers(qualifiers, nullptr);
}

std::optional<std::string> normalisedQualifiers(std::string_view qualifiers) {
  std::string normalised;
  if (placeQualifiers(qualifiers, &normalised)) return std::nullopt;
  return normalised;
}

}  // namespace rescase

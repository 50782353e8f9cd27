/*
 * Judges resource folder and file names, and builds the key under which files count as one
 * resource. Both judgements first drop names on the ignore list, then look up the folder's type in
 * a fixed table. File names are checked against that type's extensions and naming rules, while
 * folder qualifiers are left to the slot parser. The internal checks report a fault as offsets
 * into the name, and text is copied only once there is a problem to return. The constructor
 * settles the ignore list, and the judging methods are const and only read it.
 */
#include "android/rules.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>

#include "android/java_case.h"
#include "android/qualifiers.h"
#include "rename/lower_case.h"

namespace rescase {
namespace {

constexpr std::string_view kXml[] = {".xml"};
// Entries are in lower case because takesExtension lowers the name's extension before comparing.
// ".9.png" needs its own entry, since extensionStart hands it over whole and ".png" alone would
// not match it.
constexpr std::string_view kXmlOrImage[] = {".xml",  ".png", ".9.png", ".jpg", ".jpeg",
                                            ".gif", ".bmp", ".webp",  ".avif"};
constexpr std::string_view kXmlOrSchema[] = {".xml", ".xsd"};
constexpr std::string_view kXmlOrFont[] = {".xml", ".ttf", ".otf", ".ttc"};

struct ResourceType {
  std::string_view name;
  std::span<const std::string_view> extensions;  // empty: any extension, or none
  // When set, fileFault checks the extension only, and the folder's files get no resource group.
  bool namesFree = false;
  // When set, extensionStart treats ".9.png" as a single extension.
  bool takesImages = false;
};

constexpr std::array<ResourceType, 14> kResourceTypes = {{
    {"anim", kXml},
    {"animator", kXml},
    {"color", kXml},
    {"drawable", kXmlOrImage, false, true},
    {"font", kXmlOrFont},
    {"interpolator", kXml},
    {"layout", kXml},
    {"menu", kXml},
    {"mipmap", kXmlOrImage, false, true},
    {"navigation", kXml},
    {"raw", {}},
    {"transition", kXml},
    {"values", kXml, true},
    {"xml", kXmlOrSchema},
}};

// Java's reserved words and literals, "_" among them since Java 9: a
// resource's name becomes a field of the R class.
constexpr std::array<std::string_view, 54> kJavaKeywords = {
    "_",         "abstract",   "assert",       "boolean",   "break",     "byte",     "case",    "catch",
    "char",      "class",      "const",        "continue",  "default",   "do",       "double",  "else",
    "enum",      "extends",    "false",        "final",     "finally",   "float",    "for",     "goto",
    "if",        "implements", "import",       "instanceof", "int",      "interface", "long",   "native",
    "new",       "null",       "package",      "private",   "protected", "public",   "return",  "short",
    "static",    "strictfp",   "super",        "switch",    "synchronized", "this",  "throw",   "throws",
    "transient", "true",       "try",          "void",      "volatile",  "while"};
// fileFault finds keywords by binary search, which needs this order; "_" comes first because its
// code, 0x5F, is below that of "a", 0x61.
static_assert(std::is_sorted(kJavaKeywords.begin(), kJavaKeywords.end()));
constexpr std::size_t kLongestJavaKeyword = std::string_view("synchronized").size();

// The type that a folder's first word names; the build tells types apart by
// case, so a folder whose rename was refused ("Drawable") has none.
const ResourceType* typeNamed(std::string_view word) {
  // front() below must not be called on an empty word, which a folder name such as "-hdpi" gives.
  if (word.empty()) return nullptr;
  for (const ResourceType& type : kResourceTypes)  // the first letters tell most apart, without a call
    if (type.name.front() == word.front() && type.name == word) return &type;
  return nullptr;
}

const ResourceType* resourceTypeOf(std::string_view folderName) {
  return typeNamed(folderName.substr(0, folderName.find('-')));
}

// Where the extension starts: where images are taken, ".9.png", a
// nine-patch image, is one; elsewhere the build strips the last only.
std::size_t extensionStart(const ResourceType& type, std::string_view name) {
  constexpr std::string_view kNinePatch = ".9.png";
  if (type.takesImages && name.size() > kNinePatch.size() && lowerCase(name.back()) == 'g' &&
      javaEndsWithIgnoringCase(name, kNinePatch))
    return name.size() - kNinePatch.size();
  // Without a dot, rfind gives npos and min turns it into the name's size, so the extension is
  // empty and the stem is the whole name.
  return std::min(name.rfind('.'), name.size());
}

bool takesExtension(const ResourceType& type, std::string_view extension) {
  if (type.extensions.empty()) return true;
  // Bytes beyond ASCII need Java's comparison of whole characters; the byte-wise lowering below
  // handles ASCII extensions only.
  if (std::any_of(extension.begin(), extension.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return std::any_of(type.extensions.begin(), type.extensions.end(),
                       [&](std::string_view taken) { return javaEqualsIgnoringCase(extension, taken); });
  char lowered[8];
  // The longest extension in the tables, ".9.png", has 6 bytes, so this rejects nothing valid and
  // keeps the transform inside the buffer.
  if (extension.size() > sizeof lowered) return false;  // longer than any the build takes
  std::transform(extension.begin(), extension.end(), lowered, lowerCase<char>);
  const std::string_view loweredExtension(lowered, extension.size());
  return std::find(type.extensions.begin(), type.extensions.end(), loweredExtension) != type.extensions.end();
}

// What breaks a name: the reason, and the part of the name it is about.
struct Fault {
  AndroidReason reason;
  std::size_t detailStart;
  std::size_t detailLength;
};

// Copies both the name and the detail, so the problem stays valid after the caller's view is gone.
AndroidProblem problemOf(std::string_view name, const Fault& fault) {
  return {std::string(name), fault.reason, std::string(name.substr(fault.detailStart, fault.detailLength))};
}

// The length of the character at the front of `text`: a whole UTF-8
// character, or one byte of a name that is not UTF-8.
std::size_t firstCharacterLength(std::string_view text) {
  const std::optional<Utf8Character> character = decodeUtf8(text);
  return character ? character->length : 1;
}

// Checks the extension first, then the stem from left to right, so only the first fault is
// reported. "1icon.png" in a drawable folder gives BadStart with "1", "my-icon.png" gives
// BadCharacter with "-" at offset 2, and "int.png" gives JavaKeyword.
std::optional<Fault> fileFault(const ResourceType& type, std::string_view name) {
  const std::size_t dot = extensionStart(type, name);
  if (!takesExtension(type, name.substr(dot))) return Fault{AndroidReason::BadExtension, dot, name.size() - dot};
  if (type.namesFree) return std::nullopt;
  const std::string_view stem = name.substr(0, dot);
  bool lettersOnly = true;  // as every keyword but "_"
  for (std::size_t i = 0; i < stem.size(); ++i) {
    const char c = stem[i];
    if (c >= 'a' && c <= 'z') continue;
    lettersOnly = false;
    // A digit is fine after the first position; at position 0 it falls through to BadStart below.
    if (c == '_' || (c >= '0' && c <= '9' && i > 0)) continue;
    if (c >= '0' && c <= '9') return Fault{AndroidReason::BadStart, 0, 1};
    return Fault{AndroidReason::BadCharacter, i, firstCharacterLength(stem.substr(i))};
  }
  // A stem with a digit, or with "_" beside other characters, can't be a keyword, so the search is
  // skipped for it and for stems over 12 bytes.
  if ((lettersOnly || stem == "_") && stem.size() <= kLongestJavaKeyword &&
      std::binary_search(kJavaKeywords.begin(), kJavaKeywords.end(), stem))
    return Fault{AndroidReason::JavaKeyword, 0, stem.size()};
  return std::nullopt;
}

std::optional<Fault> folderFault(std::string_view name) {
  const std::size_t dash = std::min(name.find('-'), name.size());
  if (!typeNamed(name.substr(0, dash)))
    return Fault{dash == name.size() ? AndroidReason::NotAResourceTypeReadAsValues : AndroidReason::NotAResourceType, 0,
                 dash};
  if (dash == name.size()) return std::nullopt;
  const std::string_view qualifiers = name.substr(dash + 1);
  const std::optional<std::string_view> unplaced = firstUnplacedQualifier(qualifiers);
  if (!unplaced) return std::nullopt;
  // The unplaced part is a view into `name` itself, not a copy, so subtracting pointers gives its
  // offset. In "drawable-hdpi-land", "land" comes after a later slot and is reported at offset 14,
  // length 4. For "drawable-" the part is empty, at offset 9.
  return Fault{AndroidReason::InvalidQualifiers, std::size_t(unplaced->data() - name.data()), unplaced->size()};
}

}  // namespace

AndroidRules AndroidRules::fromEnvironment() {
  const char* patterns = std::getenv("ANDROID_AAPT_IGNORE");
  return patterns ? AndroidRules(patterns) : AndroidRules();
}

AndroidRules::AndroidRules(std::optional<std::string_view> ignorePatterns) {
  if (!ignorePatterns || ignorePatterns->empty()) return;
  // A rejected setting leaves ignored_ as default-constructed, so judging goes on with the default
  // list while settingProblem_ records the setting.
  if (AndroidIgnoreList::buildStopsOn(*ignorePatterns))
    settingProblem_ = AndroidProblem{{}, AndroidReason::IgnoreSettingRejected, std::string(*ignorePatterns)};
  else
    ignored_ = AndroidIgnoreList(*ignorePatterns);
}

std::optional<AndroidProblem> AndroidRules::judgeResourceFolder(std::string_view folderName) const {
  if (ignored_.ignores(folderName, true)) return std::nullopt;
  const std::optional<Fault> fault = folderFault(folderName);
  if (!fault) return std::nullopt;
  return problemOf(folderName, *fault);
}

std::optional<AndroidProblem> AndroidRules::judgeResourceFile(std::string_view folderName,
                                                              std::string_view fileName) const {
  const ResourceType* type = resourceTypeOf(folderName);
  // The folder's qualifiers are not checked here, so files in a folder such as "drawable-foo" are
  // still judged.
  if (!type || ignored_.ignores(folderName, true) || ignored_.ignores(fileName, false)) return std::nullopt;
  const std::optional<Fault> fault = fileFault(*type, fileName);
  if (!fault) return std::nullopt;
  return problemOf(fileName, *fault);
}

bool AndroidRules::beginsWithResourceType(std::string_view folderName) { return resourceTypeOf(folderName) != nullptr; }

bool AndroidRules::holdsFileResources(std::string_view folderName) {
  const ResourceType* type = resourceTypeOf(folderName);
  return type && !type->namesFree;
}

// Folders that are one configuration get the same key: "drawable-hdpi" and "drawable-hdpi-v4" both
// give "drawable-hdpi-v4".
std::optional<std::string> AndroidRules::resourceGroupOf(std::string_view folderName) const {
  const ResourceType* type = resourceTypeOf(folderName);
  if (!type || type->namesFree || ignored_.ignores(folderName, true)) return std::nullopt;
  const std::size_t dash = folderName.find('-');
  if (dash == std::string_view::npos) return std::string(folderName);
  std::optional<std::string> qualifiers = normalisedQualifiers(folderName.substr(dash + 1));
  if (!qualifiers) return std::nullopt;
  // Qualifiers can all be placed and still print as nothing: "drawable-mcc000" gives plain
  // "drawable", with no trailing "-".
  if (qualifiers->empty()) return std::string(type->name);
  return std::string(type->name) + '-' + *qualifiers;
}

}  // namespace rescase

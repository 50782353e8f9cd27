#include "android_rules.h"

#include <algorithm>
#include <array>
#include <span>

#include "lower_case.h"

namespace rescase {
namespace {


constexpr std::string_view kXml[] = {".xml"};
constexpr std::string_view kXmlOrImage[] = {".xml", ".png", ".9.png", ".jpg", ".jpeg", ".gif", ".bmp", ".webp"};
constexpr std::string_view kXmlOrSchema[] = {".xml", ".xsd"};
constexpr std::string_view kXmlOrFont[] = {".xml", ".ttf", ".otf", ".ttc"};

struct ResourceType {
  std::string_view name;
  std::span<const std::string_view> extensions;  // empty: any extension, or none
  bool namesFree = false;
};

constexpr std::array<ResourceType, 14> kResourceTypes = {{
    {"anim", kXml},
    {"animator", kXml},
    {"color", kXml},
    {"drawable", kXmlOrImage},
    {"font", kXmlOrFont},
    {"interpolator", kXml},
    {"layout", kXml},
    {"menu", kXml},
    {"mipmap", kXmlOrImage},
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
static_assert(std::is_sorted(kJavaKeywords.begin(), kJavaKeywords.end()));
constexpr std::size_t kLongestJavaKeyword = std::string_view("synchronized").size();

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && equalsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

// The build's default list of names to skip, which it matches without regard
// to case: a CVS folder that the walk made "cvs" is still skipped.
bool isSkippedByTheBuild(std::string_view name, bool isFolder) {
  if (name.empty()) return false;
  if (name.front() == '.' || name.back() == '~' || (isFolder && name.front() == '_')) return true;
  switch (name.size()) {  // the lengths first: this runs for every entry of a resource folder
    case 3: return equalsIgnoringCase(name, "cvs");
    case 9: return equalsIgnoringCase(name, "thumbs.db") || endsWithIgnoringCase(name, ".scc");
    case 10: return equalsIgnoringCase(name, "picasa.ini") || endsWithIgnoringCase(name, ".scc");
    default: return lowerCase(name.back()) == 'c' && endsWithIgnoringCase(name, ".scc");
  }
}

// The type that a folder's name begins with; the build tells types apart by
// case, so a folder whose rename was refused ("Drawable") has none.
const ResourceType* resourceTypeOf(std::string_view folderName) {
  const std::string_view word = folderName.substr(0, folderName.find('-'));
  for (const ResourceType& type : kResourceTypes)
    if (type.name == word) return &type;
  return nullptr;
}

// Where the extension starts: ".9.png", a nine-patch image, is one.
std::size_t extensionStart(std::string_view name) {
  constexpr std::string_view kNinePatch = ".9.png";
  if (name.size() > kNinePatch.size() && lowerCase(name.back()) == 'g' && endsWithIgnoringCase(name, kNinePatch))
    return name.size() - kNinePatch.size();
  return std::min(name.rfind('.'), name.size());
}

bool takesExtension(const ResourceType& type, std::string_view extension) {
  if (type.extensions.empty()) return true;
  char lowered[8];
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

AndroidProblem problemOf(std::string_view name, const Fault& fault) {
  return {std::string(name), fault.reason, std::string(name.substr(fault.detailStart, fault.detailLength))};
}

// The length of the character at the front of `text`: a whole UTF-8
// character, or one byte of a name that is not UTF-8.
std::size_t firstCharacterLength(std::string_view text) {
  const std::optional<Utf8Character> character = decodeUtf8(text);
  return character ? character->length : 1;
}

std::optional<Fault> fileFault(const ResourceType& type, std::string_view name) {
  if (isSkippedByTheBuild(name, false)) return std::nullopt;
  const std::size_t dot = extensionStart(name);
  if (!takesExtension(type, name.substr(dot))) return Fault{AndroidReason::BadExtension, dot, name.size() - dot};
  if (type.namesFree) return std::nullopt;
  const std::string_view stem = name.substr(0, dot);
  bool lettersOnly = true;  // as every keyword but "_"
  for (std::size_t i = 0; i < stem.size(); ++i) {
    const char c = stem[i];
    if (c >= 'a' && c <= 'z') continue;
    lettersOnly = false;
    if (c == '_' || (c >= '0' && c <= '9' && i > 0)) continue;
    if (c >= '0' && c <= '9') return Fault{AndroidReason::BadStart, 0, 1};
    return Fault{AndroidReason::BadCharacter, i, firstCharacterLength(stem.substr(i))};
  }
  if ((lettersOnly || stem == "_") && stem.size() <= kLongestJavaKeyword &&
      std::binary_search(kJavaKeywords.begin(), kJavaKeywords.end(), stem))
    return Fault{AndroidReason::JavaKeyword, 0, stem.size()};
  return std::nullopt;
}

std::optional<Fault> folderInResFault(std::string_view name) {
  if (isSkippedByTheBuild(name, true) || resourceTypeOf(name)) return std::nullopt;
  return Fault{AndroidReason::NotAResourceType, 0, std::min(name.find('-'), name.size())};
}

}  // namespace

AndroidRules AndroidRules::fromEnvironment() { return AndroidRules(); }

AndroidRules::AndroidRules(std::optional<std::string_view> /*ignorePatterns*/) {}

std::optional<AndroidProblem> AndroidRules::judgeResourceFolder(std::string_view folderName) const {
  const std::optional<Fault> fault = folderInResFault(folderName);
  if (!fault) return std::nullopt;
  return problemOf(folderName, *fault);
}

std::optional<AndroidProblem> AndroidRules::judgeResourceFile(std::string_view folderName,
                                                              std::string_view fileName) const {
  const ResourceType* type = resourceTypeOf(folderName);
  if (!type) return std::nullopt;
  const std::optional<Fault> fault = fileFault(*type, fileName);
  if (!fault) return std::nullopt;
  return problemOf(fileName, *fault);
}

bool AndroidRules::beginsWithResourceType(std::string_view folderName) { return resourceTypeOf(folderName) != nullptr; }

}  // namespace rescase

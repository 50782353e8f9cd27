#include "android_names.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <unordered_set>
#include <utility>

#include "fingerprint.h"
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

char asciiLower(char c) { return isCapital(c) ? char(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && equalsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

// The build's default list of names to skip, which it matches without regard
// to case: a CVS folder that the walk made "cvs" is still skipped.
bool isSkippedByTheBuild(std::string_view name, bool isFolder) {
  return name.starts_with('.') || name.ends_with('~') || endsWithIgnoringCase(name, ".scc") ||
         equalsIgnoringCase(name, "thumbs.db") || equalsIgnoringCase(name, "picasa.ini") ||
         equalsIgnoringCase(name, "cvs") || (isFolder && name.starts_with('_'));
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
  if (name.size() > kNinePatch.size() && endsWithIgnoringCase(name, kNinePatch))
    return name.size() - kNinePatch.size();
  return std::min(name.rfind('.'), name.size());
}

// The character at the front of `text`: a whole UTF-8 character, or one byte
// of a name that is not UTF-8.
std::string firstCharacter(std::string_view text) {
  const std::optional<Utf8Character> character = decodeUtf8(text);
  return std::string(text.substr(0, character ? character->length : 1));
}

std::optional<AndroidProblem> judgeFile(const ResourceType& type, std::string_view name) {
  if (isSkippedByTheBuild(name, false)) return std::nullopt;
  const std::size_t dot = extensionStart(name);
  const std::string_view extension = name.substr(dot);
  if (!type.extensions.empty() && std::none_of(type.extensions.begin(), type.extensions.end(), [&](auto allowed) {
        return equalsIgnoringCase(extension, allowed);
      }))
    return AndroidProblem{std::string(name), AndroidReason::BadExtension, std::string(extension)};
  if (type.namesFree) return std::nullopt;
  const std::string_view stem = name.substr(0, dot);
  for (std::size_t i = 0; i < stem.size(); ++i) {
    const char c = stem[i];
    if ((c >= 'a' && c <= 'z') || c == '_') continue;
    if (c >= '0' && c <= '9') {
      if (i > 0) continue;
      return AndroidProblem{std::string(name), AndroidReason::BadStart, std::string(1, c)};
    }
    return AndroidProblem{std::string(name), AndroidReason::BadCharacter, firstCharacter(stem.substr(i))};
  }
  if (std::binary_search(kJavaKeywords.begin(), kJavaKeywords.end(), stem))
    return AndroidProblem{std::string(name), AndroidReason::JavaKeyword, std::string(stem)};
  return std::nullopt;
}

std::string_view lastComponent(std::string_view folderText) {
  if (folderText.size() > 1 && folderText.back() == kSeparator) folderText.remove_suffix(1);
  return folderText.substr(folderText.rfind(kSeparator) + 1);
}

// Rides on the walk: judges each entry once it has its final name, and hands
// every call on to the front end's listener.
//
// Contents come before their folder, so a folder's final name is known only
// after its files were judged. Each level of the walk holds what it found
// until its folder's own EntryFinished, judged meanwhile by the name the
// folder will most likely get, its lower-case form, and gives it on to the
// level above under the folder's final name. Only at the chosen folder,
// whose name stays, is a path final. The walk's levels a fault ended never
// finish: they are closed with the name from their folder text when the next
// call comes from further up, or at the end.
class AndroidNameCheck final : public WalkListener {
 public:
  explicit AndroidNameCheck(WalkListener& next) : next_(next) {}

  void EntryListed() override { next_.EntryListed(); }

  void FolderEntered(std::string_view folderText) override {
    const std::string_view name = lastComponent(folderText);
    levelFor(folderText.substr(0, folderText.size() - name.size() - 1));
    levels_.push_back(Level(folderText, lowerCaseForm(name)));
    next_.FolderEntered(folderText);
  }

  void EntryFinished(std::string_view folderText, std::string_view finalName, bool isFolder) override {
    if (isFolder) {
      // The finished folder's level is the one above `folderText`'s.
      while (levels_.size() > 2 && levels_[levels_.size() - 2].text != folderText) closeUnfinishedLevel();
      finishLevel(finalName);
    } else if (Level& level = levelFor(folderText); level.type) {
      if (std::optional<AndroidProblem> problem = judgeFile(*level.type, finalName)) hold(level, std::move(*problem), true);
    }
    next_.EntryFinished(folderText, finalName, isFolder);
  }

  void EntryRenamed(std::string_view folderText, std::string_view oldName, std::string_view newName) override {
    next_.EntryRenamed(folderText, oldName, newName);
  }
  void EntryRefused(const Refusal& refusal) override { next_.EntryRefused(refusal); }
  void LevelFailed(std::string_view folderText, std::string_view error) override {
    next_.LevelFailed(folderText, error);
  }

  // Once the walk has returned.
  std::vector<AndroidProblem> problems() && {
    while (levels_.size() > 1) closeUnfinishedLevel();
    return std::move(found_);
  }

 private:
  struct Held {
    AndroidProblem problem;  // its path below the level's folder
    bool byFolderName;       // judged by the folder's name, so void if that name is not the final one
  };

  struct Level {
    Level(std::string_view text, std::string name)
        : text(text), name(std::move(name)), type(resourceTypeOf(this->name)), isRes(this->name == "res") {}
    bool isJudgedLike(std::string_view otherName) const {
      return resourceTypeOf(otherName) == type && (otherName == "res") == isRes;
    }
    std::string text;  // as the walk built it
    std::string name;  // what it is judged by: its final name, or for now the likely one
    const ResourceType* type;
    bool isRes;
    std::vector<Held> held;
  };

  // The level of the folder text, the levels above it that a fault left
  // unfinished closed first. The first call of a walk names the chosen folder.
  Level& levelFor(std::string_view folderText) {
    if (levels_.empty()) levels_.push_back(Level(folderText, std::string(lastComponent(folderText))));
    while (levels_.size() > 1 && levels_.back().text != folderText) closeUnfinishedLevel();
    return levels_.back();
  }

  // A fault ended the walk's level before the folder got its final name: it
  // keeps the one it had.
  void closeUnfinishedLevel() {
    const std::string_view keptName = lastComponent(levels_.back().text);
    finishLevel(std::string(keptName));
  }

  // The innermost level's folder got its final name: what the level holds
  // goes to the level above.
  void finishLevel(std::string_view finalName) {
    Level level = std::move(levels_.back());
    levels_.pop_back();
    Level& parent = levels_.back();
    // The final name is either the likely one or the old one kept by a
    // refused rename, whose capitals name no type and are not "res": a
    // folder can only lose its kind, and what its kind judged then no longer
    // holds.
    const bool keptKind = finalName == level.name || level.isJudgedLike(finalName);
    for (Held& held : level.held) {
      if (held.byFolderName && !keptKind) continue;
      held.problem.path.insert(0, std::string(finalName) + kSeparator);
      hold(parent, std::move(held.problem), false);
    }
    if (parent.isRes && !isSkippedByTheBuild(finalName, true))
      if (std::optional<AndroidProblem> problem = judgeFolderInRes(finalName)) hold(parent, std::move(*problem), true);
  }

  // The chosen folder's level gives a problem its whole path; a listing that
  // yields an entry again, under its new name, makes that path come twice.
  void hold(Level& level, AndroidProblem problem, bool byFolderName) {
    if (&level != &levels_.front()) {
      level.held.push_back({std::move(problem), byFolderName});
      return;
    }
    problem.path.insert(0, level.text);
    if (reported_.insert(Fingerprint().add(problem.path).value()).second) found_.push_back(std::move(problem));
  }

  WalkListener& next_;
  std::vector<Level> levels_;  // the chosen folder's first, then one per level of depth
  std::vector<AndroidProblem> found_;
  std::unordered_set<std::uint64_t> reported_;
};

}  // namespace

std::optional<AndroidProblem> judgeResourceFile(std::string_view folderName, std::string_view fileName) {
  const ResourceType* type = resourceTypeOf(folderName);
  if (!type) return std::nullopt;
  return judgeFile(*type, fileName);
}

std::optional<AndroidProblem> judgeFolderInRes(std::string_view folderName) {
  if (isSkippedByTheBuild(folderName, true) || resourceTypeOf(folderName)) return std::nullopt;
  return AndroidProblem{std::string(folderName), AndroidReason::NotAResourceType,
                        std::string(folderName.substr(0, folderName.find('-')))};
}

CheckedWalk LowerCaseFolderTreeCheckingAndroidNames(std::string_view folderPath, WalkListener& listener,
                                                    FileSystem& fileSystem) {
  AndroidNameCheck check(listener);
  const WalkSummary summary = LowerCaseFolderTree(folderPath, check, fileSystem);
  return {summary, std::move(check).problems()};
}

}  // namespace rescase

#include "android_names.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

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

// The fingerprints of the paths sent so far: open addressing in one array,
// since a tree may have as many problems as entries and a node per entry
// would cost more than the judgement.
class FingerprintSet {
 public:
  // Whether the fingerprint was new.
  bool insert(std::uint64_t fingerprint) {
    if (fingerprint == kEmpty) fingerprint = 1;
    if (2 * (count_ + 1) > slots_.size()) grow();
    // Fibonacci hashing: the top bits of the product depend on every bit of
    // the fingerprint.
    for (std::size_t i = (fingerprint * 0x9e3779b97f4a7c15ull) >> shift_;; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i] == fingerprint) return false;
      if (slots_[i] == kEmpty) {
        slots_[i] = fingerprint;
        ++count_;
        return true;
      }
    }
  }

 private:
  static constexpr std::uint64_t kEmpty = 0;

  void grow() {
    std::vector<std::uint64_t> old(std::max<std::size_t>(64, 2 * slots_.size()), kEmpty);
    old.swap(slots_);
    shift_ = 64 - std::countr_zero(slots_.size());
    count_ = 0;
    for (std::uint64_t fingerprint : old)
      if (fingerprint != kEmpty) insert(fingerprint);
  }

  std::vector<std::uint64_t> slots_;  // a power of two of them, at most half taken
  int shift_ = 64;                     // 64 less the bits of a slot's index
  std::size_t count_ = 0;
};

std::string_view lastComponent(std::string_view folderText) {
  const std::string_view path = folderPathOf(folderText);
  return path.substr(path.rfind(kSeparator) + 1);
}

}  // namespace

// Judges each entry of a walk once it has its final name.
//
// Contents come before their folder, so a folder's final name is known only
// after its files were judged: they are judged by the name it will most
// likely get, its lower-case form, and a problem below it waits. A waiting
// problem names its folder by a node that takes the folder's final name once
// that is known; only folders with problems below them get one. When a
// folder directly inside the chosen one finishes, every name on the paths
// below it is final, and its problems go out. The walk's levels that a fault
// ended never finish: they keep the name from their folder text, and are
// closed when the next call comes from further up, or at the end.
class AndroidNameCheck {
 public:
  explicit AndroidNameCheck(AndroidNameListener& listener) : listener_(listener) {}

  void folderEntered(std::string_view folderText) {
    const std::string_view name = lastComponent(folderText);
    levelFor(folderText.substr(0, folderText.size() - name.size() - 1));
    levels_.emplace_back(folderText, lowerCaseForm(name));
  }

  void fileFinished(std::string_view folderText, std::string_view finalName) {
    levelFor(folderText);
    if (const ResourceType* type = levels_.back().type)
      if (const std::optional<Fault> fault = fileFault(*type, finalName)) found(finalName, *fault, true);
  }

  void folderFinished(std::string_view folderText, std::string_view finalName) {
    if (levels_.empty()) chosenFolderIs(folderText);
    // Its level is the one after `folderText`'s, unless the walk left it
    // alone (a repository's own) and never entered it.
    while (levels_.size() > 1 && levels_.back().text != folderText && levels_[levels_.size() - 2].text != folderText)
      closeUnfinishedLevel();
    if (levels_.size() == 1 || levels_.back().text == folderText)
      judgeFolder(finalName);
    else
      finishLevel(finalName);
  }

  // Once the walk has returned; the next walk starts afresh.
  void walkFinished() {
    while (levels_.size() > 1) closeUnfinishedLevel();
    levels_.clear();
  }

 private:
  // The chosen folder has no node: its text begins every path.
  static constexpr std::size_t kNoNode = SIZE_MAX;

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
    std::size_t node = kNoNode;  // until a problem below it waits
  };

  struct Node {
    std::size_t parent;
    std::string name;  // the folder's final name, or for now the likely one
    // Once every name above and in it is final: the folder text in final
    // names, and its fingerprint, which a problem's name continues.
    std::string text;
    Fingerprint fingerprint;
  };

  struct Waiting {
    std::size_t node;  // the folder the entry lies in
    std::size_t nameStart, nameLength;  // the entry's final name in names_
    Fault fault;
    bool byFolderName;  // judged by that folder's name, so void if that is not its final name
  };

  // Levels that a fault left unfinished are closed first. The first call of
  // a walk names the chosen folder.
  void levelFor(std::string_view folderText) {
    if (levels_.empty()) [[unlikely]]
      chosenFolderIs(folderText);
    while (levels_.size() > 1 && levels_.back().text != folderText) closeUnfinishedLevel();
  }

  void chosenFolderIs(std::string_view folderText) {
    levels_.emplace_back(folderText, std::string(lastComponent(folderText)));
    chosenFolderFingerprint_ = Fingerprint().add(folderText);
  }

  void closeUnfinishedLevel() { finishLevel(std::string(lastComponent(levels_.back().text))); }

  // The innermost level's folder has its final name.
  void finishLevel(std::string_view finalName) {
    const Level level = std::move(levels_.back());
    levels_.pop_back();
    if (level.node != kNoNode) {
      nodes_[level.node].name = finalName;
      // The final name is either the likely one or the old one kept by a
      // refused rename, whose capitals name no type and are not "res": a
      // folder can only lose its kind, and what its kind judged then no
      // longer holds. Rare, so the search may be long.
      if (finalName != level.name && !level.isJudgedLike(finalName))
        std::erase_if(waiting_, [&](const Waiting& w) { return w.node == level.node && w.byFolderName; });
    }
    if (levels_.size() == 1) sendWaiting();
    judgeFolder(finalName);
  }

  // A folder of the innermost level has its final name.
  void judgeFolder(std::string_view finalName) {
    if (levels_.back().isRes)
      if (const std::optional<Fault> fault = folderInResFault(finalName)) found(finalName, *fault, true);
  }

  // A problem with an entry of the innermost level: in the chosen folder its
  // path is final, below it the problem waits. The entry's name is kept in
  // one text with the others, since a tree may have as many problems as
  // entries.
  void found(std::string_view name, const Fault& fault, bool byFolderName) {
    if (levels_.size() == 1) {
      send(levels_.front().text, chosenFolderFingerprint_, name, fault);
      return;
    }
    waiting_.push_back({nodeOf(levels_.size() - 1), names_.size(), name.size(), fault, byFolderName});
    names_ += name;
  }

  std::size_t nodeOf(std::size_t depth) {
    Level& level = levels_[depth];
    if (level.node == kNoNode) {
      const std::size_t parent = depth == 1 ? kNoNode : nodeOf(depth - 1);
      nodes_.push_back({parent, level.name, {}, {}});
      level.node = nodes_.size() - 1;
    }
    return level.node;
  }

  const Node& finalNode(std::size_t index) {
    Node& node = nodes_[index];
    if (node.text.empty()) {
      const bool top = node.parent == kNoNode;
      node.text = top ? levels_.front().text : finalNode(node.parent).text;
      node.fingerprint = top ? chosenFolderFingerprint_ : nodes_[node.parent].fingerprint;
      (node.text += node.name) += kSeparator;
      node.fingerprint.add(node.name).add(std::string_view(&kSeparator, 1));
    }
    return node;
  }

  void sendWaiting() {
    for (const Waiting& waiting : waiting_) {
      const Node& folder = finalNode(waiting.node);
      send(folder.text, folder.fingerprint, std::string_view(names_).substr(waiting.nameStart, waiting.nameLength),
           waiting.fault);
    }
    waiting_.clear();
    nodes_.clear();
    names_.clear();
  }

  // The problem of the entry `name` of the folder `folderText`, whose
  // fingerprint is given. A listing that yields an entry again, under its
  // new name, makes the same path come twice.
  void send(std::string_view folderText, Fingerprint folderFingerprint, std::string_view name, const Fault& fault) {
    if (!sent_.insert(folderFingerprint.add(name).value())) return;
    sending_.path.clear();
    sending_.path.append(folderText).append(name);
    sending_.reason = fault.reason;
    sending_.detail.clear();
    sending_.detail.append(name, fault.detailStart, fault.detailLength);
    listener_.AndroidProblemFound(sending_);
  }

  AndroidNameListener& listener_;
  std::vector<Level> levels_;  // the chosen folder's, then one per level of depth
  std::vector<Node> nodes_;
  std::vector<Waiting> waiting_;
  std::string names_;
  Fingerprint chosenFolderFingerprint_;
  FingerprintSet sent_;
  AndroidProblem sending_{};  // its texts' room is used again and again
};

AndroidNameListener::AndroidNameListener() : check_(std::make_unique<AndroidNameCheck>(*this)) {}

AndroidNameListener::~AndroidNameListener() = default;

void AndroidNameListener::FolderEntered(std::string_view folderText) { check_->folderEntered(folderText); }

void AndroidNameListener::FolderLeft(std::string_view folderText, std::string_view finalName) {
  const std::string_view parentText = folderText.substr(0, folderText.size() - lastComponent(folderText).size() - 1);
  check_->folderFinished(parentText, finalName);
}

void AndroidNameListener::EntryFinished(std::string_view folderText, std::string_view finalName) {
  check_->fileFinished(folderText, finalName);
}

WalkSummary LowerCaseFolderTreeCheckingAndroidNames(std::string_view folderPath, AndroidNameListener& listener,
                                                    FileSystem& fileSystem) {
  const WalkSummary summary = LowerCaseFolderTree(folderPath, listener, fileSystem);
  listener.check_->walkFinished();
  return summary;
}

}  // namespace rescase

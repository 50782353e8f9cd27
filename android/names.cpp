// The check keeps a stack with one small list of waiting problems per open
// folder, rather than taking a read-only look at the resource roots after
// the walk: a dry run predicts names that are never on disk, and a look
// afterwards would find the old ones there; and it would list every root a
// second time, where the stack costs nothing for an entry that is no
// problem.
//
// Contents come before their folder, so a folder's final name is known only
// when it is left, after its files were judged. A resource folder's files
// are judged by both names the walk says it can end with when it enters it:
// the one it will try to give it, and the one it keeps where that is refused
// or the walk stops. A problem waits in the list of its folder's level, under the
// path relative to that folder; when the folder is left, its final name goes
// in front of the paths that still hold, and the list passes to the parent.
// At the chosen folder a problem goes out. Problems in one folder share
// their path, so they pass up a level at the cost of one.

#include "android/names.h"

#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "rename/temporary_name.h"

namespace rescase {
namespace {

constexpr std::string_view kRootName = "res";
// No key is ever this: a key begins with a type.
constexpr std::string_view kNotRead = "/";

// What a link or an entry of unknown kind leads to, followed to its end as
// the build follows it; paths in UTF-8, which Windows does not take for
// granted.
std::filesystem::file_type typeAt(std::string_view folderText, std::string_view name) {
  std::string path;
  path.reserve(folderText.size() + name.size());
  path.append(folderText).append(name);
  std::error_code error;
  return std::filesystem::status(std::u8string_view(reinterpret_cast<const char8_t*>(path.data()), path.size()), error)
      .type();
}

}  // namespace

// Problems in one folder: the folder's path relative to the level whose list
// holds them (empty for that level's own folder, else ending with a
// separator), and the problems under their entries' names. A final name
// goes in front of the path once for all of them.
struct AndroidNameCheck::Waiting {
  std::string folder;
  std::vector<AndroidProblem> problems;
};

// One open folder, and the problems that wait for its final name, each list
// by what makes its problems hold.
struct AndroidNameCheck::Level {
  // A file the build reads in a resource folder: its final name, and the
  // name it was listed with where the walk renamed it.
  struct File {
    std::string name, oldName;
  };
  // The resources of one type and configuration met in a folder that may
  // be a root: the folders that hold them, under their final names, and
  // each resource by its name with its first file: that file's folder
  // among them, its final name, and the resource it was before the walk
  // (empty: the same, kNotRead: none). Names are short: most take no room
  // of their own.
  struct Group {
    struct First {
      std::size_t folder;
      std::string name, oldKey;
    };
    std::vector<std::string> folders;
    std::unordered_map<std::string, First> resources;
  };

  // A folder that is a root if it ends as "res"; the chosen folder, which
  // keeps its name, may be one by what it holds.
  bool mayBeRoot = false;
  // Directly inside a folder that may be a root: a resource folder. The
  // chosen folder's level is inside nothing.
  bool inRoot = false;
  // In a folder below a root that is one by its name, at any depth: its
  // names are all converted. The chosen folder's entries are when it is a
  // root, which its level asks chosenFolderIsRoot_.
  bool belowRoot = false;
  // Of a resource folder: the name the walk will try to give it, and the
  // one it keeps otherwise where that is another.
  std::string wantedName, otherName;

  // Of a resource folder's files, judged by each of its names: they hold if
  // it ends with that name.
  std::vector<AndroidProblem> ifWantedName, ifOtherName;
  // Of the folders directly inside and their files: they hold if it is a root.
  std::vector<Waiting> ifRoot;
  // From roots further down, which hold whatever its name.
  std::vector<Waiting> below;

  // Of a resource folder whose type keys resources by name, by either of
  // its names: its files, until its final name is known.
  bool holdsFileResources = false;
  std::vector<File> files;
  // Of a folder that may be a root: the resources of the folders left so
  // far, by type and configuration ("drawable-hdpi-v4").
  std::unordered_map<std::string, Group> groups;
};

AndroidNameCheck::AndroidNameCheck(AndroidProblemListener& problems, WalkListener& listener)
    : problems_(problems), listener_(listener) {}

AndroidNameCheck::~AndroidNameCheck() = default;

void AndroidNameCheck::WalkStarted(std::string_view folderText) {
  rules_.emplace(AndroidRules::fromEnvironment());
  chosenFolderText_ = folderText;
  // The chosen folder keeps its name.
  chosenFolderIsRoot_ = folderNameOf(chosenFolderText_) == kRootName;
  settingReported_ = false;
  levels_.clear();
  levels_.emplace_back().mayBeRoot = true;
  if (chosenFolderIsRoot_) rootFound({});
  rootsBelow_ = false;
  renamesOutsideRoots_ = 0;
  listener_.WalkStarted(folderText);
}

void AndroidNameCheck::walkFinished() {
  if (rootsBelow_ && !chosenFolderIsRoot_ && renamesOutsideRoots_ > 0)
    problems_.RenamesOutsideResourceRoots(renamesOutsideRoots_);
}

void AndroidNameCheck::FolderEntered(std::string_view folderText, const FolderNames& names) {
  enter(names);
  try {
    listener_.FolderEntered(folderText, names);
  } catch (...) {
    // The walk owes no FolderLeft for a FolderEntered that threw, and the
    // fault ends the level that holds the folder before its rename: the
    // check, which heard it entered, leaves it now, under the name it keeps.
    try {
      leave(folderNameOf(folderText));
    } catch (...) {
    }
    throw;
  }
}

void AndroidNameCheck::enter(const FolderNames& names) {
  const Level& parent = levels_.back();
  const bool inRoot = parent.mayBeRoot;
  // Below the chosen folder only by its name: one that is a root by what it
  // holds has the files of exported art, and no build's.
  const bool belowRoot = levels_.size() == 1 ? chosenFolderIsRoot_ : parent.belowRoot || parent.mayBeRoot;
  Level& level = levels_.emplace_back();
  level.belowRoot = belowRoot;
  // Only a folder that the walk will try to call "res" can end so.
  level.mayBeRoot = names.wanted == kRootName;
  if (level.mayBeRoot) rootsBelow_ = true;
  level.inRoot = inRoot;
  if (!inRoot) return;
  level.wantedName = names.wanted;
  if (names.otherwise != names.wanted) level.otherName = names.otherwise;
  level.holdsFileResources =
      AndroidRules::holdsFileResources(level.wantedName) || AndroidRules::holdsFileResources(level.otherName);
}

// A folder's rename comes while its own level is open: for the count of
// renames outside the roots, the folder counts as where its files are, a
// root named res as in the roots.
// Most entries are not judged: their call goes on to the listener at once,
// and only a judged one, in a call of its own that passes it on at its end,
// pays for the registers that judging needs.
void AndroidNameCheck::EntryRenamed(std::string_view folderText, std::string_view oldName, std::string_view newName) {
  if (!inRoots()) ++renamesOutsideRoots_;
  if (judgesEntries()) return renamedInRoot(folderText, oldName, newName);
  listener_.EntryRenamed(folderText, oldName, newName);
}

// Directly inside a root the build reads folders only: the files there are
// a repository's own. Most entries of a tree are in neither, and cost the
// check this one look: what it does with an entry it judges is a call of
// its own.
bool AndroidNameCheck::judgesEntries() const {
  const Level& level = levels_.back();
  return level.inRoot || level.mayBeRoot;
}

void AndroidNameCheck::renamedInRoot(std::string_view folderText, std::string_view oldName,
                                     std::string_view newName) {
  renamedIn_.assign(folderText);
  renamedFrom_.assign(oldName);
  renamedTo_.assign(newName);
  listener_.EntryRenamed(folderText, oldName, newName);
}

// How the build reads an entry that the walk does not enter.
AndroidNameCheck::Read AndroidNameCheck::readAs(std::string_view folderText, std::string_view finalName,
                                                Entry::Kind kind) const {
  switch (kind) {
    case Entry::Kind::File: return Read::AsFile;
    case Entry::Kind::Folder: return Read::AsFolder;
    case Entry::Kind::Other: return Read::Not;
    case Entry::Kind::Link:
    case Entry::Kind::Unknown: break;
  }
  std::filesystem::file_type type = typeAt(folderText, finalName);
  if (type == std::filesystem::file_type::not_found && finalName == renamedTo_ && folderText == renamedIn_)
    type = typeAt(folderText, renamedFrom_);
  switch (type) {
    case std::filesystem::file_type::regular: return Read::AsFile;
    case std::filesystem::file_type::directory: return Read::AsFolder;
    default: return Read::Not;
  }
}

void AndroidNameCheck::EntryFinished(std::string_view folderText, std::string_view finalName, Entry::Kind kind) {
  if (judgesEntries()) return judgeEntry(folderText, finalName, kind);
  listener_.EntryFinished(folderText, finalName, kind);
}

void AndroidNameCheck::judgeEntry(std::string_view folderText, std::string_view finalName, Entry::Kind kind) {
  Level& level = levels_.back();
  const Read read = readAs(folderText, finalName, kind);
  if (level.mayBeRoot && read == Read::AsFolder) resourceFolderNamed(finalName);
  if (level.inRoot && read == Read::AsFile) judgeResourceFile(level, folderText, finalName);
  listener_.EntryFinished(folderText, finalName, kind);
}

// A file the build reads in the resource folder of `level`.
void AndroidNameCheck::judgeResourceFile(Level& level, std::string_view folderText, std::string_view finalName) {
  if (level.holdsFileResources) {
    const bool renamed = finalName == renamedTo_ && folderText == renamedIn_;
    level.files.push_back({std::string(finalName), renamed ? renamedFrom_ : std::string()});
  }
  if (std::optional<AndroidProblem> problem = rules_->judgeResourceFile(level.wantedName, finalName))
    level.ifWantedName.push_back(std::move(*problem));
  if (!level.otherName.empty())
    if (std::optional<AndroidProblem> problem = rules_->judgeResourceFile(level.otherName, finalName))
      level.ifOtherName.push_back(std::move(*problem));
}

bool AndroidNameCheck::inRoots() const {
  const Level& level = levels_.back();
  return levels_.size() == 1 ? chosenFolderIsRoot_ : level.belowRoot || level.mayBeRoot;
}

std::optional<SkipReason> AndroidNameCheck::ReasonToKeepName(std::string_view folderText, std::string_view name) {
  if (!inRoots())
    if (const std::optional<SkipReason> reason = buildFileReason(name)) return reason;
  return listener_.ReasonToKeepName(folderText, name);
}

// Outside the roots: whether `name` is one that a build finds by its spelling.
// The names' lengths are known when it is compiled, so that a name of
// another length, nearly every one, costs no call to compare.
std::optional<SkipReason> AndroidNameCheck::buildFileReason(std::string_view name) const {
  static constexpr std::string_view kBuildFiles[] = {"AndroidManifest.xml", "CMakeLists.txt", "Android.mk",
                                                     "Application.mk"};
  for (std::string_view buildFile : kBuildFiles)
    if (name == buildFile) return SkipReason::BuildFile;
  // A temporary name of a cut-short rename is no source: the walk recovers it.
  if (name.ends_with(".java") && !parseTemporaryName(name)) return SkipReason::BuildFile;
  return std::nullopt;
}

void AndroidNameCheck::FolderLeft(std::string_view folderText, std::string_view finalName) {
  // The listener hears it also where the check's part throws.
  try {
    leave(finalName);
  } catch (...) {
    try {
      listener_.FolderLeft(folderText, finalName);
    } catch (...) {
    }
    throw;
  }
  listener_.FolderLeft(folderText, finalName);
}

void AndroidNameCheck::leave(std::string_view finalName) {
  Level left = std::move(levels_.back());
  levels_.pop_back();
  if (left.inRoot) {
    // A folder that ends with neither name was stranded under a temporary
    // one, which is hidden: the build skips it and everything in it.
    std::vector<AndroidProblem>* files = finalName == left.wantedName ? &left.ifWantedName
                                         : finalName == left.otherName ? &left.ifOtherName
                                                                       : nullptr;
    if (files && !files->empty()) passUp({{}, std::move(*files)}, finalName, true);
    if (!left.files.empty()) findDuplicates(left, finalName);
    resourceFolderNamed(finalName);
  }
  if (finalName == kRootName) {
    rootFound(finalName);
    for (Waiting& waiting : left.ifRoot) passUp(std::move(waiting), finalName, false);
  }
  for (Waiting& waiting : left.below) passUp(std::move(waiting), finalName, false);
}

// A folder directly inside the innermost level's folder, which may be a
// root, under its final name.
void AndroidNameCheck::resourceFolderNamed(std::string_view finalName) {
  if (levels_.size() == 1 && !chosenFolderIsRoot_ && AndroidRules::beginsWithResourceType(finalName))
    chosenFolderIsRoot();
  if (std::optional<AndroidProblem> problem = rules_->judgeResourceFolder(finalName))
    keep({{}, {std::move(*problem)}}, true);
}

// The files of the resource folder `folder`, left under `finalName`, against
// the resources met before them in its root, the innermost level's folder.
void AndroidNameCheck::findDuplicates(const Level& folder, std::string_view finalName) {
  const std::optional<std::string> group = rules_->resourceGroupOf(finalName);
  if (!group) return;
  const std::string_view listedName = folder.otherName.empty() ? folder.wantedName : folder.otherName;
  const bool folderRenamed = listedName != finalName;
  const std::optional<std::string> oldGroup = folderRenamed ? rules_->resourceGroupOf(listedName) : group;
  // The resource a file was before the walk, as a Group's First holds it.
  const auto oldKeyOf = [&](const Level::File& file) -> std::string {
    if (!folderRenamed && file.oldName.empty()) return {};
    const std::string_view oldName = file.oldName.empty() ? file.name : file.oldName;
    if (!oldGroup || !rules_->readsFile(oldName)) return std::string(kNotRead);
    std::string key = *oldGroup + '/';
    key += AndroidRules::resourceNameOf(oldName);
    return key;
  };
  Level::Group& seen = levels_.back().groups[*group];
  const std::size_t folderIndex = seen.folders.size();
  seen.folders.emplace_back(finalName);
  std::vector<AndroidProblem> duplicates;
  for (const Level::File& file : folder.files) {
    if (!rules_->readsFile(file.name)) continue;
    const auto [first, isFirst] = seen.resources.try_emplace(std::string(AndroidRules::resourceNameOf(file.name)));
    if (isFirst) {
      first->second = {folderIndex, file.name, oldKeyOf(file)};
      continue;
    }
    std::string key = *group + '/' + first->first;
    const auto wasOnce = [&](const std::string& old) -> std::string_view { return old.empty() ? key : old; };
    const std::string oldKey = oldKeyOf(file);
    const bool before = wasOnce(oldKey) != kNotRead && wasOnce(oldKey) == wasOnce(first->second.oldKey);
    std::string path = std::string(finalName) + kSeparator + file.name;
    std::string other = seen.folders[first->second.folder] + kSeparator + first->second.name;
    duplicates.push_back({std::move(path), AndroidReason::DuplicateResource, std::move(key), std::move(other), !before});
  }
  if (!duplicates.empty()) keep({{}, std::move(duplicates)}, true);
}

// The root `rootName` of the innermost level's folder, or the chosen folder
// when there is no name: a setting the build stops on is reported there,
// once a walk.
void AndroidNameCheck::rootFound(std::string_view rootName) {
  if (settingReported_ || !rules_->settingProblem()) return;
  settingReported_ = true;
  AndroidProblem problem = *rules_->settingProblem();
  if (rootName.empty()) {
    sending_.path.assign(folderPathOf(chosenFolderText_));
    sending_.reason = problem.reason;
    sending_.detail.assign(problem.detail);
    sending_.other.clear();
    sending_.afterLowerCasing = false;
    problems_.AndroidProblemFound(sending_);
    return;
  }
  problem.path.assign(rootName);
  keep({{}, {std::move(problem)}}, false);
}

// Problems below the folder `folderName` of the innermost level's folder.
void AndroidNameCheck::passUp(Waiting&& waiting, std::string_view folderName, bool ifRoot) {
  waiting.folder.insert(0, 1, kSeparator);
  waiting.folder.insert(0, folderName);
  keep(std::move(waiting), ifRoot);
}

// Problems in the innermost level's folder, or below it; `ifRoot`: they hold
// only if that folder is a root.
void AndroidNameCheck::keep(Waiting&& waiting, bool ifRoot) {
  if (levels_.size() == 1 && (!ifRoot || chosenFolderIsRoot_)) {
    send(waiting);
    return;
  }
  Level& level = levels_.back();
  (ifRoot ? level.ifRoot : level.below).push_back(std::move(waiting));
}

void AndroidNameCheck::chosenFolderIsRoot() {
  chosenFolderIsRoot_ = true;
  rootFound({});
  for (Waiting& waiting : levels_.front().ifRoot) send(waiting);
  levels_.front().ifRoot.clear();
}

void AndroidNameCheck::send(Waiting& waiting) {
  for (const AndroidProblem& problem : waiting.problems) {
    sending_.path.assign(chosenFolderText_).append(waiting.folder).append(problem.path);
    sending_.reason = problem.reason;
    sending_.detail.assign(problem.detail);
    sending_.other.clear();
    if (!problem.other.empty()) sending_.other.assign(chosenFolderText_).append(waiting.folder).append(problem.other);
    sending_.afterLowerCasing = problem.afterLowerCasing;
    problems_.AndroidProblemFound(sending_);
  }
}

WalkSummary LowerCaseFolderTreeCheckingAndroidNames(std::string_view folderPath, WalkListener& listener,
                                                    AndroidProblemListener& problems, FileSystem& fileSystem) {
  AndroidNameCheck check(problems, listener);
  const WalkSummary summary = LowerCaseFolderTree(folderPath, check, fileSystem);
  check.walkFinished();
  return summary;
}

}  // namespace rescase

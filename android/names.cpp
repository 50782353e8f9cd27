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

#include <utility>

#include "rename/listener_fan_out.h"
#include "rename/temporary_name.h"

namespace rescase {
namespace {

constexpr std::string_view kRootName = "res";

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
};

AndroidNameCheck::AndroidNameCheck(AndroidProblemListener& problems) : problems_(problems) {}

AndroidNameCheck::~AndroidNameCheck() = default;

void AndroidNameCheck::WalkStarted(std::string_view folderText) {
  rules_.emplace(AndroidRules::fromEnvironment());
  chosenFolderText_ = folderText;
  // The chosen folder keeps its name.
  chosenFolderIsRoot_ = folderNameOf(chosenFolderText_) == kRootName;
  levels_.clear();
  levels_.emplace_back().mayBeRoot = true;
  rootsBelow_ = false;
  renamesOutsideRoots_ = 0;
}

void AndroidNameCheck::walkFinished() {
  if (rootsBelow_ && !chosenFolderIsRoot_ && renamesOutsideRoots_ > 0)
    problems_.RenamesOutsideResourceRoots(renamesOutsideRoots_);
}

void AndroidNameCheck::FolderEntered(std::string_view, const FolderNames& names) {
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
}

void AndroidNameCheck::EntryFinished(std::string_view, std::string_view finalName) {
  // An entry directly inside a root is judged only if it is a folder; those
  // that the walk does not enter are a repository's own, which the build
  // skips by name.
  Level& level = levels_.back();
  if (!level.inRoot) return;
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

// A folder's rename comes while its own level is open: the folder counts as
// where its files are, a root named res as in the roots.
void AndroidNameCheck::EntryRenamed(std::string_view, std::string_view, std::string_view) {
  if (!inRoots()) ++renamesOutsideRoots_;
}

std::optional<SkipReason> AndroidNameCheck::ReasonToKeepName(std::string_view, std::string_view name) {
  if (inRoots()) return std::nullopt;
  for (std::string_view buildFile : {"AndroidManifest.xml", "CMakeLists.txt", "Android.mk", "Application.mk"})
    if (name == buildFile) return SkipReason::BuildFile;
  // A temporary name of a cut-short rename is no source: the walk recovers it.
  if (name.ends_with(".java") && !parseTemporaryName(name)) return SkipReason::BuildFile;
  return std::nullopt;
}

void AndroidNameCheck::FolderLeft(std::string_view, std::string_view finalName) {
  Level left = std::move(levels_.back());
  levels_.pop_back();
  if (left.inRoot) {
    if (levels_.size() == 1 && !chosenFolderIsRoot_ && AndroidRules::beginsWithResourceType(finalName))
      chosenFolderIsRoot();
    // A folder that ends with neither name was stranded under a temporary
    // one, which is hidden: the build skips it and everything in it.
    std::vector<AndroidProblem>* files = finalName == left.wantedName ? &left.ifWantedName
                                         : finalName == left.otherName ? &left.ifOtherName
                                                                       : nullptr;
    if (files && !files->empty()) passUp({{}, std::move(*files)}, finalName, true);
    if (std::optional<AndroidProblem> problem = rules_->judgeResourceFolder(finalName))
      keep({{}, {std::move(*problem)}}, true);
  }
  if (finalName == kRootName)
    for (Waiting& waiting : left.ifRoot) passUp(std::move(waiting), finalName, false);
  for (Waiting& waiting : left.below) passUp(std::move(waiting), finalName, false);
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
  for (Waiting& waiting : levels_.front().ifRoot) send(waiting);
  levels_.front().ifRoot.clear();
}

void AndroidNameCheck::send(Waiting& waiting) {
  for (const AndroidProblem& problem : waiting.problems) {
    sending_.path.assign(chosenFolderText_).append(waiting.folder).append(problem.path);
    sending_.reason = problem.reason;
    sending_.detail.assign(problem.detail);
    problems_.AndroidProblemFound(sending_);
  }
}

WalkSummary LowerCaseFolderTreeCheckingAndroidNames(std::string_view folderPath, WalkListener& listener,
                                                    AndroidProblemListener& problems, FileSystem& fileSystem) {
  AndroidNameCheck check(problems);
  ListenerFanOut both{&check, &listener};
  const WalkSummary summary = LowerCaseFolderTree(folderPath, both, fileSystem);
  check.walkFinished();
  return summary;
}

}  // namespace rescase

// The check keeps a stack with one small list of waiting problems per open
// folder, rather than taking a read-only look at the resource roots after
// the walk: a dry run predicts names that are never on disk, so a look
// afterwards would judge the names the real run changes; and the look would
// list every root a second time, where the stack costs nothing for the
// entries that are no problem.
//
// Contents come before their folder, so a folder's final name is known only
// when it is left, after its files were judged. A resource folder's files
// are judged by both names it can end with: its lower-case form, and the
// name it was entered with, which it keeps when its rename is refused or the
// walk stops. A problem waits in the list of its folder's level with its
// path relative to that folder; when the folder is left, its final name goes
// in front of each path that still holds, and the list passes to the parent.
// At the chosen folder a problem goes out.

#include "android_names.h"

#include <utility>

#include "listener_fan_out.h"
#include "lower_case.h"

namespace rescase {
namespace {

constexpr std::string_view kRootName = "res";

void prefix(AndroidProblem& problem, std::string_view folderName) {
  std::string path;
  path.reserve(folderName.size() + 1 + problem.path.size());
  path.append(folderName).append(1, kSeparator).append(problem.path);
  problem.path = std::move(path);
}

}  // namespace

// One open folder, and the problems that wait for its final name, each list
// by what makes its problems hold.
struct AndroidNameCheck::Level {
  // A folder that is a root if it ends as "res"; the chosen folder, which
  // keeps its name, may be one by what it holds.
  bool mayBeRoot = false;
  // Directly inside a folder that may be a root: a resource folder. The
  // chosen folder's level is inside nothing.
  bool inRoot = false;
  std::string likelyName;  // of a resource folder: its lower-case form

  // Of the entries directly inside: they hold if it is a root.
  std::vector<AndroidProblem> ifRoot;
  // Of a resource folder's files, judged by its likely name, and by the
  // name it was entered with where that differs: they hold if it ends so.
  std::vector<AndroidProblem> ifLikelyName;
  std::vector<AndroidProblem> ifEnteredName;
  // From roots further down, which hold whatever its name.
  std::vector<AndroidProblem> below;
};

AndroidNameCheck::AndroidNameCheck(AndroidProblemListener& problems) : problems_(problems) {}

AndroidNameCheck::~AndroidNameCheck() = default;

void AndroidNameCheck::walkStarted(std::string_view folderPath) {
  rules_.emplace(AndroidRules::fromEnvironment());
  chosenFolderText_ = workingFolderText(folderPath);
  // The chosen folder keeps its name.
  chosenFolderIsRoot_ = folderNameOf(chosenFolderText_) == kRootName;
  levels_.clear();
  levels_.emplace_back().mayBeRoot = true;
}

void AndroidNameCheck::walkFinished() { levels_.clear(); }

void AndroidNameCheck::FolderEntered(std::string_view folderText) {
  const bool inRoot = levels_.back().mayBeRoot;
  Level& level = levels_.emplace_back();
  const std::string_view name = folderNameOf(folderText);
  level.mayBeRoot = equalsIgnoringCase(name, kRootName);
  level.inRoot = inRoot;
  if (inRoot) level.likelyName = lowerCaseForm(name);
}

void AndroidNameCheck::EntryFinished(std::string_view folderText, std::string_view finalName) {
  // An entry directly inside a root is judged only if it is a folder; those
  // that the walk does not enter are a repository's own, which the build
  // skips by name.
  Level& level = levels_.back();
  if (!level.inRoot) return;
  if (std::optional<AndroidProblem> problem = rules_->judgeResourceFile(level.likelyName, finalName))
    level.ifLikelyName.push_back(std::move(*problem));
  const std::string_view enteredName = folderNameOf(folderText);
  if (enteredName != level.likelyName)
    if (std::optional<AndroidProblem> problem = rules_->judgeResourceFile(enteredName, finalName))
      level.ifEnteredName.push_back(std::move(*problem));
}

void AndroidNameCheck::FolderLeft(std::string_view folderText, std::string_view finalName) {
  Level left = std::move(levels_.back());
  levels_.pop_back();
  if (left.inRoot) {
    if (levels_.size() == 1 && !chosenFolderIsRoot_ && AndroidRules::beginsWithResourceType(finalName))
      chosenFolderIsRoot();
    // A folder that ends with neither name was stranded under a temporary
    // one, which is hidden: the build skips it and everything in it.
    std::vector<AndroidProblem>* files = finalName == left.likelyName                   ? &left.ifLikelyName
                                         : finalName == folderNameOf(folderText) ? &left.ifEnteredName
                                                                                 : nullptr;
    if (files)
      for (AndroidProblem& problem : *files) passUp(std::move(problem), finalName, true);
    if (std::optional<AndroidProblem> problem = rules_->judgeResourceFolder(finalName)) keep(std::move(*problem), true);
  }
  if (finalName == kRootName)
    for (AndroidProblem& problem : left.ifRoot) passUp(std::move(problem), finalName, false);
  for (AndroidProblem& problem : left.below) passUp(std::move(problem), finalName, false);
}

// A problem below the folder `folderName` of the innermost level.
void AndroidNameCheck::passUp(AndroidProblem&& problem, std::string_view folderName, bool ifRoot) {
  prefix(problem, folderName);
  keep(std::move(problem), ifRoot);
}

// A problem in the innermost level's folder, or below it; `ifRoot`: it holds
// only if that folder is a root.
void AndroidNameCheck::keep(AndroidProblem&& problem, bool ifRoot) {
  Level& level = levels_.back();
  if (levels_.size() == 1 && (!ifRoot || chosenFolderIsRoot_)) {
    send(problem);
    return;
  }
  (ifRoot ? level.ifRoot : level.below).push_back(std::move(problem));
}

void AndroidNameCheck::chosenFolderIsRoot() {
  chosenFolderIsRoot_ = true;
  for (AndroidProblem& problem : levels_.front().ifRoot) send(problem);
  levels_.front().ifRoot.clear();
}

void AndroidNameCheck::send(AndroidProblem& problem) {
  problem.path.insert(0, chosenFolderText_);
  problems_.AndroidProblemFound(problem);
}

WalkSummary LowerCaseFolderTreeCheckingAndroidNames(std::string_view folderPath, WalkListener& listener,
                                                    AndroidProblemListener& problems, FileSystem& fileSystem) {
  AndroidNameCheck check(problems);
  check.walkStarted(folderPath);
  ListenerFanOut both{&check, &listener};
  const WalkSummary summary = LowerCaseFolderTree(folderPath, both, fileSystem);
  check.walkFinished();
  return summary;
}

}  // namespace rescase

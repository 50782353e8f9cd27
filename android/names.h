#pragma once
// Names that the Android build rejects even in lower case. The walk makes
// names lower case; this check says which of the names it leaves would still
// stop a build, and renames nothing further: fixing them is the user's call.
//
// Judged are the names where the build reads resources, as the build has
// them: in a resource root, each folder directly inside (a link to a folder
// too, which the build follows and the walk does not), and each file
// directly inside such a folder (a link to a file too; not a broken link, a
// FIFO, a socket or a device, which the build passes over). A resource root is a folder named "res" at
// any depth, or the chosen folder itself when a folder directly inside it
// begins with a resource type (a folder of exported art, with drawable-hdpi
// and mipmap-xxhdpi in it). Nothing deeper is judged, nor a folder named like
// a type anywhere else: a whole app repository holds java/.../layout and
// assets/raw, which the build never reads as resources. Every name is
// judged under its final name, after the walk's rename or refusal: a "Res"
// that could not become "res" is no root. So are pairs of files that are
// one resource (android/rules.h), in one root: a pair that only the walk's
// names make is reported too, and said to be so. What the build makes of a name in
// its place is AndroidRules' business (android/rules.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "android/rules.h"
#include "rename/file_system.h"
#include "rename/walk.h"

namespace rescase {

// What a front end hears of the check.
class AndroidProblemListener {
 public:
  virtual ~AndroidProblemListener() = default;

  // Each problem once, as soon as every folder on its path has its final
  // name: the path is in final names, the chosen folder's text first.
  virtual void AndroidProblemFound(const AndroidProblem& problem) = 0;

  // After a walk of a folder that is no resource root but holds resource
  // roots further down (a project, not its res folder): how many renames
  // fell outside them, where a conversion is seldom meant.
  virtual void RenamesOutsideResourceRoots(std::uint64_t /*count*/) {}
};

// A walk's listener that judges the names on the way and tells `problems`
// what it finds, and passes every call on to the front end's `listener`,
// after its own part: the walk reaches both with one call, and the check's
// part costs nothing where it judges nothing. The first reason to keep a
// name is the check's. Each of the two hears exactly one FolderLeft for each
// FolderEntered it heard, also when the other throws. It hears one walk,
// and then the next, with the rules as the environment sets them when each
// starts. Memory grows with the problems that
// wait for their folders' final names and with the resources of the roots
// still open, not with the entries of the whole tree.
//
// Outside resource roots it also keeps the names of the files a build finds
// by their exact spelling (AndroidManifest.xml, CMakeLists.txt, Android.mk,
// Application.mk, and .java sources, whose public class must match), as
// SkipReason::BuildFile; in a root, or any depth below one, every name is
// converted.
class AndroidNameCheck final : public WalkListener {
 public:
  AndroidNameCheck(AndroidProblemListener& problems, WalkListener& listener);
  ~AndroidNameCheck() override;

  void WalkStarted(std::string_view folderText) override;
  void EntryListed() override { listener_.EntryListed(); }
  bool StopRequested() override { return listener_.StopRequested(); }
  void FolderEntered(std::string_view folderText, const FolderNames& names) override;
  void FolderLeft(std::string_view folderText, std::string_view finalName) override;
  void EntryFinished(std::string_view folderText, std::string_view finalName, Entry::Kind kind) override;
  void EntryRecovered(std::string_view folderText, std::string_view temporaryName,
                      std::string_view finalName) override {
    listener_.EntryRecovered(folderText, temporaryName, finalName);
  }
  void EntryRenamed(std::string_view folderText, std::string_view oldName, std::string_view newName) override;
  void EntryRefused(const Refusal& refusal) override { listener_.EntryRefused(refusal); }
  void LevelFailed(std::string_view folderText, std::string_view error) override {
    listener_.LevelFailed(folderText, error);
  }
  void FolderSkipped(std::string_view path, SkipReason reason) override { listener_.FolderSkipped(path, reason); }
  std::optional<SkipReason> ReasonToKeepName(std::string_view folderText, std::string_view name) override;

  // After the walk: for a chosen folder that is no root but holds roots
  // further down, how many renames fell outside them, to `problems`.
  void walkFinished();

 private:
  struct Waiting;
  struct Level;
  enum class Read { AsFile, AsFolder, Not };

  void enter(const FolderNames& names);
  void leave(std::string_view finalName);
  // Whether the entries of the innermost open folder are judged: those in a
  // folder that may be a root and in one directly inside.
  bool judgesEntries() const;
  // These two pass the call on to the listener at their end.
  void judgeEntry(std::string_view folderText, std::string_view finalName, Entry::Kind kind);
  void renamedInRoot(std::string_view folderText, std::string_view oldName, std::string_view newName);
  void judgeResourceFile(Level& level, std::string_view folderText, std::string_view finalName);
  std::optional<SkipReason> buildFileReason(std::string_view name) const;
  Read readAs(std::string_view folderText, std::string_view finalName, Entry::Kind kind) const;
  void resourceFolderNamed(std::string_view finalName);
  void findDuplicates(const Level& folder, std::string_view finalName);
  void rootFound(std::string_view rootName);
  void passUp(Waiting&& waiting, std::string_view folderName, bool ifRoot);
  void keep(Waiting&& waiting, bool ifRoot);
  void chosenFolderIsRoot();
  // Whether the entries of the innermost open folder are in a resource root
  // or below one.
  bool inRoots() const;
  void send(Waiting& waiting);

  AndroidProblemListener& problems_;
  WalkListener& listener_;
  std::optional<AndroidRules> rules_;
  std::string chosenFolderText_;
  bool chosenFolderIsRoot_ = false;
  bool settingReported_ = false;
  // The last rename heard in or directly inside a resource root: a dry run
  // leaves the entry under its old name on disk.
  std::string renamedIn_, renamedFrom_, renamedTo_;
  std::vector<Level> levels_;  // the chosen folder's, then one for each open folder
  bool rootsBelow_ = false;     // a resource root below the chosen folder
  std::uint64_t renamesOutsideRoots_ = 0;
  AndroidProblem sending_{};   // its texts' room is used again and again
};

// LowerCaseFolderTree, with `listener` hearing it as ever and an
// AndroidNameCheck beside it that tells `problems` what it finds.
WalkSummary LowerCaseFolderTreeCheckingAndroidNames(std::string_view folderPath, WalkListener& listener,
                                                    AndroidProblemListener& problems,
                                                    FileSystem& fileSystem = nativeFileSystem());

}  // namespace rescase

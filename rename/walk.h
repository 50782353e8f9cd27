#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rename/file_system.h"
#include "rename/refusal.h"
#include "rename/skip_reason.h"

namespace rescase {

// The names a folder can end with, as the walk decides them when it enters
// the folder: the one it will try to give it after its contents, and the one
// it keeps where that is refused or the walk stops (the name it was entered
// with, or the old name of a rename that was cut short). The two are one
// where the walk tries no rename. A folder that ends with neither was left
// under a temporary name.
struct FolderNames {
  std::string_view wanted;
  std::string_view otherwise;
};

// What the program around the walk hears of it. Every call has a default
// that does nothing, so a front end listens only to what it shows.
class WalkListener {
 public:
  virtual ~WalkListener() = default;

  // Once, before anything else: the chosen folder's text, as
  // workingFolderText makes it, which every other call's texts begin with.
  virtual void WalkStarted(std::string_view /*folderText*/) {}

  // Before each entry a listing yields, "." and ".." included. A window runs
  // its queued events here, which may run a whole second walk.
  virtual void EntryListed() {}

  // Asked before each entry is examined: true ends the walk there. The
  // entry in hand is always finished first, so nothing is left half-renamed;
  // the folders still open keep the names they have, and each still gets
  // its FolderLeft.
  virtual bool StopRequested() { return false; }

  // A sub-folder whose contents come next; `folderText` ends with a separator.
  // `names` are valid during the call.
  virtual void FolderEntered(std::string_view /*folderText*/, const FolderNames& /*names*/) {}

  // The folder of a FolderEntered, once it has the name it ends with: after
  // its contents and its own rename or refusal. Every FolderEntered that
  // returned has exactly one, also when a fault ended the folder's level or
  // the one holding it, and when the walk was stopped; `folderText` is the
  // text that FolderEntered was given.
  virtual void FolderLeft(std::string_view /*folderText*/, std::string_view /*finalName*/) {}

  // Each entry that the walk does not enter (a file, a link, a folder left
  // alone), once it has the name it ends with: after its rename or its
  // refusal. `folderText` is the folder that holds it; `kind` what its
  // listing said of it, Folder for a folder left alone.
  virtual void EntryFinished(std::string_view /*folderText*/, std::string_view /*finalName*/,
                             Entry::Kind /*kind*/) {}

  // An entry found under the temporary name of a rename that was cut short,
  // once it has a name of its own again: its lower-case name, or its old one
  // where that is taken.
  virtual void EntryRecovered(std::string_view /*folderText*/, std::string_view /*temporaryName*/,
                              std::string_view /*finalName*/) {}

  virtual void EntryRenamed(std::string_view /*folderText*/, std::string_view /*oldName*/,
                            std::string_view /*newName*/) {}

  // Each entry that keeps a name with capitals, and each folder that could
  // not be listed, exactly once.
  virtual void EntryRefused(const Refusal& /*refusal*/) {}

  // A level of the walk that a fault ended: the folder it was converting
  // and the fault's words where it has any. The rest of the tree is still
  // converted.
  virtual void LevelFailed(std::string_view /*folderText*/, std::string_view /*error*/) {}

  // A folder that the walk neither enters nor renames, or a file whose name
  // it keeps by ReasonToKeepName, exactly once: its full path as the walk
  // built it, without a separator at the end.
  virtual void FolderSkipped(std::string_view /*path*/, SkipReason /*reason*/) {}

  // Asked of each entry that the walk does not enter and whose name has
  // capitals, before anything is done to it: a reason makes the walk keep
  // the name and report it by FolderSkipped. The walk knows no project; a
  // front end that does names here the files that something else finds by
  // their spelling.
  virtual std::optional<SkipReason> ReasonToKeepName(std::string_view /*folderText*/, std::string_view /*name*/) {
    return std::nullopt;
  }
};

struct WalkSummary {
  std::uint64_t renamed = 0;
  std::uint64_t refused = 0;
  std::uint64_t failedLevels = 0;
  std::uint64_t recovered = 0;
  bool stopped = false;  // the listener asked the walk to stop before its end
};

// The folder text that entry names are joined to: the text stripped of
// characters of code 32 or below at both ends, ending with one separator.
// A blank text stays empty and so names no folder (a lone separator would
// name the root).
std::string workingFolderText(std::string_view folderPath);

// A folder text as the user reads it: without the separator that joining
// names needs, but for a root that is nothing else.
std::string_view folderPathOf(std::string_view folderText);

// The name of the folder that a folder text names: its last component.
std::string_view folderNameOf(std::string_view folderText);

// Gives every file and folder below `folderPath`, at every depth, its
// lower-case name; the folder itself keeps its own. Depth first, contents of
// a folder before the folder, in listing order, in one pass: each entry is
// renamed while its folder's listing is open and no list of entries is kept.
// An entry that a listing yields again, under the name the walk just gave
// it, is passed over: listeners hear of each entry once.
// A text that names nothing, or a file, renames nothing and reports nothing.
// The folders where a version-control system keeps a repository's own files
// are skipped: renaming anything there would break the repository.
// A folder that cannot be listed is passed over as empty and reported as a
// refusal; a fault inside one level ends that level, and the rest of the
// tree is still converted. Depth is bounded by nothing but descriptors, one
// for each open level: where they run out, the level that cannot be opened
// is a failed level. Memory grows with the depth, not with the entries.
WalkSummary LowerCaseFolderTree(std::string_view folderPath, WalkListener& listener,
                                FileSystem& fileSystem = nativeFileSystem());

}  // namespace rescase

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "rename/refusal.h"

namespace rescase {

// The separator of the platform's path syntax; folder texts that are joined
// with a name end with it.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// Whether the platform resolves every name without regard to the case of
// A-Z, so that two spellings of a name are one entry. On Linux that depends
// on the volume, and names are told apart byte for byte.
#ifdef _WIN32
inline constexpr bool kNamesIgnoreCase = true;
#else
inline constexpr bool kNamesIgnoreCase = false;
#endif

// One name as a folder listing yields it, in UTF-8. `kind` is what the listing
// itself already says about the entry, so that most entries need no stat:
// a regular file is a File, a FIFO, socket or device Other.
struct Entry {
  enum class Kind { Unknown, Folder, Link, File, Other };
  std::string name;
  Kind kind = Kind::Unknown;
  // The number the listing gives the entry (its inode number on Linux), 0
  // where it gives none: for identify, which then needs no system call.
  std::uint64_t serial = 0;
};

// What a rename came to. Refused leaves the entry under its old name, except
// where `keptName` says otherwise.
struct RenameResult {
  enum class Outcome {
    Renamed,
    Vanished,  // the entry was gone before it could be renamed: nothing to report
    Refused,
  };
  Outcome outcome;
  RefusalReason reason = RefusalReason::NameTaken;  // for Refused only
  // The name the entry is left under where that is not its old one: for
  // RefusalReason::Stranded the temporary name; for RefusalReason::TwoNames
  // the name it holds beside `secondName` (its old one or its new one).
  std::string keptName;
  // For RefusalReason::TwoNames: the entry's other name, a hard link that
  // could not be removed.
  std::string secondName;
  // For RefusalReason::RenameFailed: the system's words for the fault.
  std::string systemWords;

  static RenameResult renamed() { return RenameResult(Outcome::Renamed); }
  static RenameResult vanished() { return RenameResult(Outcome::Vanished); }
  static RenameResult refused(RefusalReason why) { return RenameResult(Outcome::Refused, why); }
  static RenameResult stranded(std::string temporaryName) {
    return RenameResult(Outcome::Refused, RefusalReason::Stranded, std::move(temporaryName));
  }
  static RenameResult twoNames(std::string keptName, std::string secondName) {
    return RenameResult(Outcome::Refused, RefusalReason::TwoNames, std::move(keptName), std::move(secondName));
  }
  static RenameResult failed(std::string systemWords) {
    return RenameResult(Outcome::Refused, RefusalReason::RenameFailed, {}, {}, std::move(systemWords));
  }
  bool isNameTaken() const { return outcome == Outcome::Refused && reason == RefusalReason::NameTaken; }

 private:
  // Without texts, as most results are: no empty text made to be moved in.
  explicit RenameResult(Outcome outcome, RefusalReason reason = RefusalReason::NameTaken)
      : outcome(outcome), reason(reason) {}
  RenameResult(Outcome outcome, RefusalReason reason, std::string keptName, std::string secondName = {},
               std::string systemWords = {})
      : outcome(outcome),
        reason(reason),
        keptName(std::move(keptName)),
        secondName(std::move(secondName)),
        systemWords(std::move(systemWords)) {}
};

class FolderListing;

// A folder opened for listing, or why it could not be.
struct OpenedFolder {
  enum class Problem {
    None,
    NoSuchFolder,
    NotAFolder,
    CannotList,  // a folder that is there, but whose entries cannot be read
  };
  std::unique_ptr<FolderListing> listing;  // set exactly when problem is None
  Problem problem = Problem::None;
  std::string error;  // the system's words, for CannotList

  static OpenedFolder opened(std::unique_ptr<FolderListing> listing) { return {std::move(listing), Problem::None, {}}; }
  static OpenedFolder failed(Problem problem, std::string error = {}) { return {nullptr, problem, std::move(error)}; }
};

// An open listing of one folder. The operations on its entries work inside
// that folder, so a deep tree costs no repeated path resolution and paths are
// as long as the file system allows. Refusals by the file system are results;
// faults that are not refusals (I/O errors, running out of descriptors) are
// thrown as std::system_error.
class FolderListing {
 public:
  virtual ~FolderListing() = default;

  // The next name the file system yields, with "." and ".." where it reports
  // them, hidden and system entries included; nullptr at the end. The entry
  // stays valid until the next call.
  virtual const Entry* next() = 0;

  // Whether the entry is a folder to descend into. Never true for a symbolic
  // link or junction, whatever it points at: following one could lead the
  // walk out of the chosen folder, or round in a loop.
  virtual bool isFolder(const Entry& entry) = 0;

  // A listing of a sub-folder, or why it cannot be listed.
  virtual OpenedFolder openFolder(const Entry& entry) = 0;

  // Whether the sub-folder holds an entry `name` that is not a folder (a
  // link is not followed), without listing it; false also when that cannot
  // be told. One system call.
  virtual bool holdsFile(const Entry& folder, std::string_view name) = 0;

  // Renames the entry within this folder. Never replaces a different entry;
  // a new name that differs from the old one only in letter case changes the
  // case on disk, also on volumes that ignore case. A reservation of a name
  // that a killed run of this layer left behind (where the volume's rename
  // cannot refuse to replace) is no entry: one that holds the new name goes
  // first, and an entry that is one goes as Vanished.
  virtual RenameResult rename(const Entry& entry, std::string_view newName) = 0;

  // Moves the entry `name` of the sub-folder `folder` into this folder as
  // `newName`, never replacing an entry: how the walk recovers an entry that
  // a two-step rename left in a temporary folder (see temporary_name.h).
  virtual RenameResult moveUp(const Entry& folder, std::string_view name, std::string_view newName) = 0;

  // Removes the sub-folder where it is empty; false where it cannot be.
  virtual bool removeEmptyFolder(const Entry& folder) = 0;

  // Whether `name` in this folder is a reservation that a killed run of
  // this layer left behind, which rename removes where it meets one: for a
  // dry run to predict that. One look; false for any other entry, for none,
  // and on a platform whose layer reserves no names.
  virtual bool holdsLeftReservation(std::string_view name) = 0;

  // What tells the entry apart from every other one and stays the same when
  // it is renamed, as a text to compare, of letters, digits and punctuation
  // without a backslash (so nothing that a journal escapes); empty when no
  // entry has that name (any more). An entry named by hand (no serial) is
  // looked up by its name.
  // Throws std::system_error for faults that are not an entry's absence.
  virtual std::string identify(const Entry& entry) = 0;

  // The longest text that identify() gives.
  static constexpr std::size_t kMostIdentityBytes = 96;

  // identify() written at `out`, which has room for kMostIdentityBytes, for
  // a caller that makes one for every rename and keeps it in a buffer of its
  // own (the journal): returns the end of what was written, `out` itself
  // where identify() is empty. A listing that can give it without making a
  // string overrides it.
  virtual char* writeIdentity(const Entry& entry, char* out) {
    const std::string identity = identify(entry);
    if (identity.size() > kMostIdentityBytes) throw std::logic_error("BUG: an identity longer than kMostIdentityBytes");
    return std::copy(identity.begin(), identity.end(), out);
  }

  // The listing whose next() and isFolder() this one's are: itself, or the
  // one that a listing which only changes what is done with the entries
  // passes those two on to. A walk asks that one for each entry, and this
  // one for everything else, without a call in between for every entry.
  virtual FolderListing& entrySource() { return *this; }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // A listing of the folder that `folderText` names (symbolic links to a
  // folder followed), or why there is none: nothing there, a file, or a
  // folder that cannot be listed.
  virtual OpenedFolder openFolder(const std::string& folderText) = 0;
};

// The file system of the platform the program runs on.
FileSystem& nativeFileSystem();

// Whether the folder text names the root of a file system that tells letter
// case apart (POSIX "/", however spelled). Lower-casing it would rename the
// operating system itself, so the front ends refuse it. Windows drive roots
// are not such roots: names there resolve without regard to case. Throws
// std::system_error when that cannot be told (an I/O error), since the
// answer guards the system.
bool namesCaseSensitiveSystemRoot(const std::string& folderText);

}  // namespace rescase

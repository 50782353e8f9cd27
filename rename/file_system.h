#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace rescase {

// The separator of the platform's path syntax; folder texts that are joined
// with a name end with it.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// One name as a folder listing yields it, in UTF-8. `kind` is what the listing
// itself already says about the entry, so that most entries need no stat.
struct Entry {
  enum class Kind { Unknown, Folder, Link, Other };
  std::string name;
  Kind kind = Kind::Unknown;
};

// What a rename came to. Everything but Renamed leaves the entry under its
// old name, except StrandedUnderTemporaryName (see RenameResult).
enum class RenameStatus {
  Renamed,
  Vanished,          // the entry was gone before it could be renamed: nothing to report
  NameTaken,         // a different entry already holds the new name
  ReadOnly,          // read-only medium
  PermissionDenied,
  InUse,
  NameTooLong,
  StrandedUnderTemporaryName,  // a two-step rename could not put the entry back
};

struct RenameResult {
  RenameStatus status;
  std::string strandedAs;  // the temporary name, for StrandedUnderTemporaryName only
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

  // A listing of a sub-folder; nullptr when it cannot be listed.
  virtual std::unique_ptr<FolderListing> openFolder(const Entry& entry) = 0;

  // Renames the entry within this folder. Never replaces a different entry;
  // a new name that differs from the old one only in letter case changes the
  // case on disk, also on volumes that ignore case.
  virtual RenameResult rename(const Entry& entry, std::string_view newName) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // A listing of the folder that `folderText` names (symbolic links to a
  // folder followed); nullptr for a file, a missing path or a folder that
  // cannot be listed.
  virtual std::unique_ptr<FolderListing> openFolder(const std::string& folderText) = 0;
};

// The file system of the platform the program runs on.
FileSystem& nativeFileSystem();

// Whether the folder text names the root of a file system that tells letter
// case apart (POSIX "/", however spelled). Lower-casing it would rename the
// operating system itself, so the front ends refuse it. Windows drive roots
// are not such roots: names there resolve without regard to case.
bool namesCaseSensitiveSystemRoot(const std::string& folderText);

}  // namespace rescase

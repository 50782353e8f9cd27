// The file-system layer on POSIX systems with Linux's renameat2.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "file_system.h"

namespace rescase {
namespace {

[[noreturn]] void throwErrno(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

bool isUnsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// Renames `from` to `to` inside the folder `dir`, never replacing an existing
// entry. Returns 0 or the errno value of the refusal.
int renameNoReplace(int dir, const std::string& from, const std::string& to) {
  if (::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int error = errno;
  if (!isUnsupported(error)) return error;
  // The kernel checks RENAME_NOREPLACE against its own fresh lookup of `to`
  // before it asks the file system, so "unsupported" (FUSE exFAT answers
  // EINVAL) means that lookup found the name free. A plain rename is then
  // safe but for a race: an entry created at `to` by another program between
  // that lookup and this rename would be replaced.
  return ::renameat(dir, from.c_str(), dir, to.c_str()) == 0 ? 0 : errno;
}

RenameResult resultOf(int error, const std::string& name) {
  switch (error) {
    case 0: return {RenameStatus::Renamed, {}};
    case ENOENT: return {RenameStatus::Vanished, {}};
    case EEXIST:
    case ENOTEMPTY: return {RenameStatus::NameTaken, {}};
    case EROFS: return {RenameStatus::ReadOnly, {}};
    case EACCES:
    case EPERM: return {RenameStatus::PermissionDenied, {}};
    case EBUSY:
    case ETXTBSY: return {RenameStatus::InUse, {}};
    case ENAMETOOLONG: return {RenameStatus::NameTooLong, {}};
    default: throwErrno(error, "rename " + name);
  }
}

// Moves `name` to a fresh name in the same folder that no entry holds, and
// says which in `temporary`. Returns 0 or the errno value of the refusal.
int moveToTemporaryName(int dir, const std::string& name, std::string& temporary) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = ".rescase-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    const int error = renameNoReplace(dir, name, temporary);
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

// A case-only rename on a volume that ignores case looks, to the kernel, like
// a rename onto an existing entry: the new spelling resolves to the entry
// itself. Inode numbers cannot tell that apart from a different entry (FUSE
// exFAT gives each spelling its own), and a stat after moving the entry away
// can still answer from the kernel's cached lookup of the new spelling for up
// to a second. So the entry is moved to a temporary name and the no-replace
// rename is asked again: a rename target is always looked up afresh, and a
// name still taken now is taken by a different entry.
RenameResult renameThroughTemporaryName(int dir, const std::string& name, const std::string& newName) {
  std::string temporary;
  if (const int error = moveToTemporaryName(dir, name, temporary)) return resultOf(error, name);
  const int error = renameNoReplace(dir, temporary, newName);
  if (error == 0) return {RenameStatus::Renamed, {}};
  if (renameNoReplace(dir, temporary, name) != 0)
    return {RenameStatus::StrandedUnderTemporaryName, temporary};
  return resultOf(error, name);
}

Entry::Kind kindOf(unsigned char type) {
  switch (type) {
    case DT_DIR: return Entry::Kind::Folder;
    case DT_LNK: return Entry::Kind::Link;
    case DT_UNKNOWN: return Entry::Kind::Unknown;
    default: return Entry::Kind::Other;
  }
}

std::unique_ptr<FolderListing> openListing(int at, const std::string& path, int flags);

class PosixListing final : public FolderListing {
 public:
  explicit PosixListing(DIR* dir) : dir_(dir) {}
  PosixListing(const PosixListing&) = delete;
  PosixListing& operator=(const PosixListing&) = delete;
  ~PosixListing() override { ::closedir(dir_); }

  const Entry* next() override {
    errno = 0;
    const dirent* found = ::readdir(dir_);
    if (found == nullptr) {
      if (errno != 0) throwErrno(errno, "read folder listing");
      return nullptr;
    }
    entry_.name.assign(found->d_name);
    entry_.kind = kindOf(found->d_type);
    return &entry_;
  }

  bool isFolder(const Entry& entry) override {
    if (entry.kind != Entry::Kind::Unknown) return entry.kind == Entry::Kind::Folder;
    struct stat status;
    if (::fstatat(::dirfd(dir_), entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return S_ISDIR(status.st_mode);
  }

  std::unique_ptr<FolderListing> openFolder(const Entry& entry) override {
    // O_NOFOLLOW: the entry may have been replaced by a link since it was listed.
    return openListing(::dirfd(dir_), entry.name, O_NOFOLLOW);
  }

  RenameResult rename(const Entry& entry, std::string_view newName) override {
    const std::string target(newName);
    const int error = renameNoReplace(::dirfd(dir_), entry.name, target);
    if (error == EEXIST) return renameThroughTemporaryName(::dirfd(dir_), entry.name, target);
    return resultOf(error, entry.name);
  }

 private:
  DIR* dir_;
  Entry entry_;
};

std::unique_ptr<FolderListing> openListing(int at, const std::string& path, int flags) {
  const int fd = ::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
  if (fd < 0) {
    // Out of descriptors or memory is a fault of the walk, not a folder that
    // cannot be listed.
    if (errno == EMFILE || errno == ENFILE || errno == ENOMEM) throwErrno(errno, "open " + path);
    return nullptr;
  }
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    throwErrno(error, "list " + path);
  }
  return std::make_unique<PosixListing>(dir);
}

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<FolderListing> openFolder(const std::string& folderText) override {
    return openListing(AT_FDCWD, folderText, 0);
  }
};

}  // namespace

FileSystem& nativeFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

bool namesCaseSensitiveSystemRoot(const std::string& folderText) {
  struct stat folder, root;
  return ::stat(folderText.c_str(), &folder) == 0 && ::stat("/", &root) == 0 &&
         folder.st_dev == root.st_dev && folder.st_ino == root.st_ino;
}

}  // namespace rescase

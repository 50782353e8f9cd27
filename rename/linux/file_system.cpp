// The file-system layer on Linux, over openat, getdents64 and renameat2.

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "rename/decimal.h"
#include "rename/file_system.h"
#include "rename/linux/folder_stream.h"
#include "rename/two_step_rename.h"

namespace rescase {

namespace {

[[noreturn]] void throwErrno(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

// renameat2 as the kernel answers it: glibc's wrapper turns the kernel's
// ENOSYS into EINVAL, which reads as a file system without the flag.
int renameat2NoReplace(int dir, const char* from, const char* to) {
  return ::syscall(SYS_renameat2, dir, from, dir, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

// Whether renameat2 reaches the kernel, asked where it answered EPERM: with
// flags that the kernel refuses (EINVAL) before it looks at a name or a
// permission. A seccomp profile that answers EPERM for calls it does not know
// (older container runtimes) answers this too. Asked each time: a process
// may come under a filter at any moment.
bool renameat2ReachesKernel() {
  if (::syscall(SYS_renameat2, AT_FDCWD, "", AT_FDCWD, "", RENAME_NOREPLACE | RENAME_EXCHANGE) == 0) return true;
  return errno != EPERM && errno != ENOSYS;
}

// Which entry a name or a descriptor leads to, whether it is empty, and the
// time it was last modified: what tells a reservation untouched.
struct Identity {
  std::uint64_t inode = 0, device = 0, size = 0;
  std::int64_t modifiedSeconds = 0;
  std::uint32_t modifiedNanoseconds = 0;
  mode_t type = 0;  // the S_IFMT bits
};

// The identity of `name` in `dir` (of `dir` itself for ""), or the errno.
// statx, AT_STATX_FORCE_SYNC: FUSE answers a plain stat from the kernel's
// cached look-up of a spelling for up to a second after the entry under it
// moved away (the case-only rename on exFAT does just that), a network
// volume from its attribute cache. A seccomp profile older than statx gets
// a plain stat.
int identify(int dir, const char* name, Identity& identity) {
  const int flags = AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC | (*name == '\0' ? AT_EMPTY_PATH : 0);
  struct statx fresh;
  if (::statx(dir, name, flags, STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME, &fresh) == 0) {
    identity = {fresh.stx_ino, (std::uint64_t(fresh.stx_dev_major) << 32) | fresh.stx_dev_minor, fresh.stx_size,
                fresh.stx_mtime.tv_sec, fresh.stx_mtime.tv_nsec, mode_t(fresh.stx_mode & S_IFMT)};
    return 0;
  }
  if (errno != EPERM && errno != ENOSYS) return errno;
  struct stat cached;
  if (::fstatat(dir, name, &cached, flags & (AT_SYMLINK_NOFOLLOW | AT_EMPTY_PATH)) != 0) return errno;
  identity = {std::uint64_t(cached.st_ino), std::uint64_t(cached.st_dev), std::uint64_t(cached.st_size),
              cached.st_mtim.tv_sec, std::uint32_t(cached.st_mtim.tv_nsec), cached.st_mode & S_IFMT};
  return 0;
}

// The modification time that every reservation is given as soon as it is
// made, so that a later walk can tell one that a killed process left behind
// from anything another program made: 1987-06-05 04:03:02 UTC. No program
// gives a new entry such a time by chance: it is long past, and not a round
// value that a tool sets (the epoch, 1980-01-01 where FAT's dates begin, a
// year's or a day's start); a write into the file or a new entry in the
// folder moves it to the present. Every volume keeps it exactly: a whole,
// even second (FAT keeps two-second steps, exfat-fuse no fraction), after
// 1980; exFAT stores it with its offset from UTC and NTFS in UTC, so a
// change of time zone between the runs does not move it.
constexpr struct timespec kReservationMark = {549864182, 0};

bool carriesReservationMark(const Identity& identity) {
  return identity.modifiedSeconds == kReservationMark.tv_sec &&
         identity.modifiedNanoseconds == std::uint32_t(kReservationMark.tv_nsec);
}

// Whether `name` in `dir` is a reservation that a process ended between
// making it and renaming onto it left behind: marked, and for a file still
// empty (a folder is removed only while it is empty); its kind in `type`.
bool isLeftReservation(int dir, const char* name, mode_t& type) {
  Identity found;
  if (identify(dir, name, found) != 0 || !carriesReservationMark(found)) return false;
  type = found.type;
  return S_ISDIR(found.type) || (S_ISREG(found.type) && found.size == 0);
}

// Removes `name` in `dir` where it is a reservation left behind; true where
// it is gone. Race: what another program writes into the file between the
// look and the removal goes with it, as with Reservation::giveUp.
bool removeLeftReservation(int dir, const char* name) {
  mode_t type = 0;
  return isLeftReservation(dir, name, type) && ::unlinkat(dir, name, S_ISDIR(type) ? AT_REMOVEDIR : 0) == 0;
}

// A reservation of a name: an empty file or folder created under it with a
// call that fails where the name exists, so that no other program can take
// the name until it is given up or renamed over, and marked at once with
// kReservationMark. No descriptor of it stays open: a FUSE daemon keeps a
// file that is replaced while open under a hidden name of its own
// (.fuse_hidden...).
class Reservation {
 public:
  // Reserves `name` in `dir` for an entry that is a folder or not; 0, or the
  // errno of the create (EEXIST: the name is held) or of the look at it. A
  // volume that refuses to set the time gets an unmarked reservation, which
  // guards the name as well but, left by a killed process, stays as another
  // program's would. Race: a process killed between the create and the mark
  // (one system call) leaves it unmarked too.
  int make(int dir, const char* name, bool folder) {
    dir_ = dir;
    name_ = name;
    folder_ = folder;
    // Both times: exfat-fuse sets neither where one of them is left as it is.
    const struct timespec marked[2] = {kReservationMark, kReservationMark};
    int error = 0;
    if (folder) {
      if (::mkdirat(dir, name, 0700) != 0) return errno;
      ::utimensat(dir, name, marked, AT_SYMLINK_NOFOLLOW);
      error = identify(dir, name, identity_);
    } else {
      const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) return errno;
      ::futimens(fd, marked);
      error = identify(fd, "", identity_);
      ::close(fd);
    }
    if (error != 0) remove();
    return error;
  }

  // 0 where the name still holds the reservation as it was made: the same
  // entry, with the same time, and for a file nothing written into it;
  // EEXIST where it is another program's now; or the errno of the look
  // (ENOENT: gone). A folder that another program filled cannot be renamed
  // over (ENOTEMPTY) nor removed.
  int check() const {
    Identity now;
    if (const int error = identify(dir_, name_, now); error != 0) return error;
    const bool same = now.inode == identity_.inode && now.device == identity_.device &&
                      now.modifiedSeconds == identity_.modifiedSeconds &&
                      now.modifiedNanoseconds == identity_.modifiedNanoseconds && (folder_ || now.size == 0);
    return same ? 0 : EEXIST;
  }

  // Removes the reservation, unless it is known to be another program's
  // now. Race: what that program writes into the file between the look and
  // the removal goes with it.
  void giveUp() const {
    if (check() != EEXIST) remove();
  }

 private:
  void remove() const { ::unlinkat(dir_, name_, folder_ ? AT_REMOVEDIR : 0); }

  int dir_ = -1;
  const char* name_ = nullptr;
  bool folder_ = false;
  Identity identity_;
};

// Renames `from` to `to` where the volume's rename cannot be asked to refuse
// replacing (it takes no flags: FUSE exFAT, NTFS through ntfs-3g), without
// replacing anything but its own reservation of `to`: a program that
// creates the name meanwhile meets EEXIST, and a reservation that another
// program wrote into or replaced is never renamed over (EEXIST: the entry
// keeps its name). Race: between the last look at the reservation and the
// rename, an entry that another program renames over the reservation, or
// what it writes into the reservation after opening it without O_EXCL, is
// replaced; no call on these volumes closes that window.
int reservedRename(int dir, const char* from, const char* to) {
  struct stat entry;
  if (::fstatat(dir, from, &entry, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  // A process ended from here to the rename leaves the reservation, which
  // the next walk removes (removeLeftReservation).
  const UnfinishedRename unfinished;
  // The entry itself is still there: ENOENT of the reservation is not the
  // entry gone, but a name that another program may take.
  Reservation reservation;
  if (const int error = reservation.make(dir, to, S_ISDIR(entry.st_mode)); error != 0)
    return error == ENOENT ? EEXIST : error;
  if (const int error = reservation.check(); error != 0) {
    if (error != EEXIST) reservation.giveUp();
    return error == ENOENT ? EEXIST : error;
  }
  if (::renameat(dir, from, dir, to) == 0) return 0;
  const int error = errno;
  reservation.giveUp();
  return error;
}

// The folder's own lock (flock), for a rename whose calls another run must
// not come between. A left reservation is told by its mark, which another
// run's reservation carries too while that run renames onto it; and where
// names resolve without regard to case, a name that another run listed
// before this rename resolves to whatever holds any spelling of it now, this
// rename's reservation or the entry under its temporary name among them,
// and that run would move it. A rename takes the lock before its second
// call, the first that one renameat2 does not settle (a reservation, a look
// for a left one, a temporary name), and holds it to its end: runs take
// turns, and a run stopped in the middle of a rename keeps the others
// waiting until it goes on or ends (its lock goes with its descriptor). A
// volume without locks renames unlocked: every call still refuses to
// replace.
class FolderLock {
 public:
  explicit FolderLock(int dir) : dir_(dir) {}
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() {
    if (held_) ::flock(dir_, LOCK_UN);
  }

  // Takes it for the rest of the rename, once.
  void take() {
    if (asked_) return;
    asked_ = true;
    int answer;
    while ((answer = ::flock(dir_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    held_ = answer == 0;
  }

 private:
  int dir_;
  bool asked_ = false, held_ = false;
};

// What a no-replace rename came to: 0 or the errno of the refusal, and the
// name the entry holds besides the one it was meant to end under, where a
// hard link's other name could not be removed (with 0, the entry keeps `to`
// beside it; with an errno, `from`).
struct NoReplaceOutcome {
  int error = 0;
  const char* secondName = nullptr;
};

// Renames `from` to `to` inside `dir` where renameat2 cannot be asked: the
// kernel or a seccomp filter does not know it (ENOSYS, EPERM), or the file
// system does not take the flag (EOPNOTSUPP). No look-up has happened, so
// this rename must not replace either. `keepTo`: when the old name cannot be
// removed after the hard link, the entry keeps `to` (else `from`).
NoReplaceOutcome renameWithoutRenameat2(int dir, const char* from, const char* to, bool keepTo) {
  // A hard link is created only where the name is free, atomically: then
  // the old name goes. A folder has no hard links, nor has every volume.
  if (::linkat(dir, from, dir, to, 0) == 0) {
    // ENOENT: another program removed the old name meanwhile, as the rename would have.
    if (::unlinkat(dir, from, 0) == 0 || errno == ENOENT) return {};
    const int error = errno;
    if (keepTo) return {0, from};
    if (::unlinkat(dir, to, 0) == 0) return {error};  // the entry keeps its old name, as with a refused rename
    return {error, to};
  }
  const int linkError = errno;
  if (linkError == EEXIST || linkError == ENOENT || linkError == EROFS || linkError == EACCES ||
      linkError == ENAMETOOLONG)
    return {linkError};
  return {reservedRename(dir, from, to)};
}

// What a try of renameNoReplace comes to where renameat2 answered `error`,
// not 0. Cold, out of line: a rename that renameat2 does at once, nearly
// every one, pays for none of the registers that the fallbacks need.
[[gnu::cold]] NoReplaceOutcome afterRenameat2(int error, int dir, const char* from, const char* to, bool keepTo,
                                              FolderLock& lock) {
  if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM) lock.take();
  switch (error) {
    // Linux checks RENAME_NOREPLACE against its own fresh look-up of `to`
    // before it asks the file system, so EINVAL from a file system without
    // the flag (FUSE exFAT and ntfs-3g answer so) means the name was free
    // then; but another program may take it before the plain rename, and not
    // every kernel or emulation (qemu-user, gVisor, WSL) is known to check
    // first: the rename goes onto a reservation.
    case EINVAL: return {reservedRename(dir, from, to)};
    case ENOSYS:
    case EOPNOTSUPP: return renameWithoutRenameat2(dir, from, to, keepTo);
    // A real permission problem comes back from the fallback as EPERM or
    // EACCES; but a folder that takes new entries and lets none go
    // (append-only, sticky) would keep the hard link under both names, so
    // only a filter's EPERM goes there.
    case EPERM:
      if (!renameat2ReachesKernel()) return renameWithoutRenameat2(dir, from, to, keepTo);
      return {error};
    default: return {error};
  }
}

// One try of renameNoReplace.
NoReplaceOutcome renameOnce(int dir, const char* from, const char* to, bool keepTo, FolderLock& lock) {
  const int error = renameat2NoReplace(dir, from, to);
  return error == 0 ? NoReplaceOutcome{} : afterRenameat2(error, dir, from, to, keepTo, lock);
}

// Renames `from` to `to` inside the folder `dir`, never replacing an existing
// entry. Where the name is taken, a reservation that a killed process left
// behind is no entry: `from` that is one goes, as an entry gone (ENOENT), say
// a reservation of an old name while the entry waited under a temporary one;
// `to` that is one goes, and the rename is tried afresh, onto a fresh
// reservation where the volume needs one. `from` is asked first: on a volume
// that ignores case, `to` may be another spelling of it, and once the entry
// is removed under one spelling, the kernel may still hold the other as
// there and rename whatever the volume now finds under it.
NoReplaceOutcome renameNoReplace(int dir, const char* from, const char* to, bool keepTo, FolderLock& lock) {
  const NoReplaceOutcome outcome = renameOnce(dir, from, to, keepTo, lock);
  if (outcome.error != EEXIST || outcome.secondName != nullptr) return outcome;
  // Another run's reservation, while it renames, carries the same mark.
  lock.take();
  if (removeLeftReservation(dir, from)) return {ENOENT};
  if (removeLeftReservation(dir, to)) return renameOnce(dir, from, to, keepTo, lock);
  return outcome;
}

RenameResult resultOf(int error, std::string_view name) {
  switch (error) {
    case 0: return RenameResult::renamed();
    case ENOENT: return RenameResult::vanished();
    case EEXIST:
    case ENOTEMPTY: return RenameResult::refused(RefusalReason::NameTaken);
    case EROFS: return RenameResult::refused(RefusalReason::ReadOnly);
    case EACCES:
    case EPERM: return RenameResult::refused(RefusalReason::PermissionDenied);
    case EBUSY:
    case ETXTBSY: return RenameResult::refused(RefusalReason::InUse);
    case ENAMETOOLONG: return RenameResult::refused(RefusalReason::NameTooLong);
    default: throwErrno(error, "rename " + std::string(name));
  }
}

// The renames of one entry in its folder, the two-step way's too. On a
// volume that ignores case, a case-only rename looks to the kernel like a
// rename onto an existing entry: the new spelling resolves to the entry
// itself. Inode numbers cannot tell that apart from a different entry (FUSE
// exFAT gives each spelling its own), nor can a plain stat, which may answer
// from the kernel's cached look-up of the new spelling after the entry moved
// away. A rename target is always looked up afresh, so there a name taken
// goes the two-step way of renameThroughTemporaryName.
//
// The system calls take names ending in NUL, which a view need not have: but
// for the entry's own name, the names are copied into CallNames.
//
// One name as a system call takes it: copied with one memcpy, where a
// std::string's assign costs several times that. A name of PATH_MAX bytes or
// more, which no call takes, is cut to PATH_MAX bytes, which every call
// refuses as too long (ENAMETOOLONG), as it would refuse the whole.
class CallName {
 public:
  const char* of(std::string_view name) {
    const std::size_t length = std::min(name.size(), std::size_t(PATH_MAX));
    std::memcpy(text_, name.data(), length);
    text_[length] = '\0';
    return text_;
  }

 private:
  char text_[PATH_MAX + 1];  // left uninitialised: each call writes what it reads
};

struct CallNames {
  CallName from, to;
};

class EntryRenames final : public NoReplaceRenames {
 public:
  EntryRenames(int dir, const std::string& entryName, CallNames& names, FolderLock& lock)
      : dir_(dir), entryName_(entryName), names_(names), lock_(lock) {}

  RenameResult renameNoReplace(std::string_view from, std::string_view to, KeepName keep) override {
    // A view of the entry's own name ends in its NUL already.
    const char* fromName = from.data() == entryName_.data() ? entryName_.c_str() : names_.from.of(from);
    const NoReplaceOutcome outcome = rescase::renameNoReplace(dir_, fromName, names_.to.of(to), keep == KeepName::To, lock_);
    if (outcome.secondName == nullptr) return resultOf(outcome.error, from);
    const bool keptTo = outcome.error == 0;
    return RenameResult::twoNames(std::string(keptTo ? to : from), outcome.secondName);
  }

  bool makeFolder(std::string_view name) override {
    if (::mkdirat(dir_, names_.to.of(name), 0700) == 0) return true;
    const int error = errno;
    if (error == EEXIST) return false;
    throwErrno(error, "make folder " + std::string(name));
  }

  bool removeFolder(std::string_view name) override {
    return ::unlinkat(dir_, names_.to.of(name), AT_REMOVEDIR) == 0;
  }

  bool holds(std::string_view name) override {
    Identity found;
    const int error = identify(dir_, names_.to.of(name), found);
    return error != ENOENT && error != ENOTDIR;
  }

 private:
  int dir_;
  const std::string& entryName_;
  CallNames& names_;
  FolderLock& lock_;
};

bool isCasefolded(int dir) {
  int attributes = 0;
  if (::ioctl(dir, FS_IOC_GETFLAGS, &attributes) == 0) return (attributes & FS_CASEFOLD_FL) != 0;
  // A file system without attributes has no casefolded folders either.
  return errno != ENOTTY && errno != EOPNOTSUPP;
}

// Whether names in the folder may resolve without regard to case, so that a
// name taken may be taken by the entry itself. Only file systems known to
// tell case apart say no: ext2/3/4, f2fs and tmpfs (but for a casefolded
// folder), btrfs, reiserfs, nilfs2, ramfs, and overlayfs (which refuses
// casefolded layers). Everything else may ignore case: vfat, exFAT and
// NTFS do; FUSE, SMB and NFS volumes ask a server or a daemon whose volume is
// not known here; XFS, JFS and ZFS can be made case-insensitive (mkfs.xfs -n
// version=ci, the OS/2 format, casesensitivity=insensitive) and neither the
// volume's type nor an attribute shows it; and what is not known is not
// assumed. Those keep the two-step way, at the cost of three renames for a
// name that a different entry holds.
bool folderMayIgnoreCase(int dir) {
  struct statfs volume;
  if (::fstatfs(dir, &volume) != 0) return true;
  switch (static_cast<std::uint32_t>(volume.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC: return isCasefolded(dir);
    case BTRFS_SUPER_MAGIC:
    case REISERFS_SUPER_MAGIC:
    case NILFS_SUPER_MAGIC:
    case RAMFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC: return false;
    default: return true;
  }
}

// Whether the inode number that a listing gives is the entry's own and
// stays with it through a rename. Not on FUSE, whose daemon may number each
// spelling apart (exFAT does), nor on overlayfs, whose listing may give the
// lower layer's number.
bool listingNumbersAreInodes(std::uint32_t type) {
  switch (type) {
    case EXT4_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case REISERFS_SUPER_MAGIC:
    case NILFS_SUPER_MAGIC:
    case RAMFS_MAGIC: return true;
    default: return false;
  }
}

constexpr std::uint32_t kFuseMagic = 0x65735546;

#ifndef STATX_MNT_ID_UNIQUE
#define STATX_MNT_ID_UNIQUE 0x00004000U  // Linux 6.8; older headers lack it
#endif

// The types of the volumes that the listings of one walk are on, by the
// number of their mount. A folder below another is on its volume but where
// a volume is mounted, which the folder's mount number tells, so a listing
// learns its volume with one statx. Only a number that no other mount is
// ever given (STATX_MNT_ID_UNIQUE) is kept: an older kernel's may pass to a
// volume mounted while the walk runs.
class MountTypes {
 public:
  std::optional<std::uint32_t> typeOf(std::uint64_t mount) const {
    for (const auto& [known, type] : types_)
      if (known == mount) return type;
    return std::nullopt;
  }
  void add(std::uint64_t mount, std::uint32_t type) { types_.emplace_back(mount, type); }

 private:
  std::vector<std::pair<std::uint64_t, std::uint32_t>> types_;  // a few mounts at most
};

constexpr std::ptrdiff_t kMostDigits = std::numeric_limits<std::uint64_t>::digits10 + 1;

// The identity of an inode, "i<device>:<inode>", made of the text of its
// device's part, "i<device>:", which a listing formats once for all its
// entries, and the inode number's digits.
class InodeIdentity {
 public:
  explicit InodeIdentity(dev_t device) {
    text_[0] = 'i';
    char* end = writeDecimal(std::uint64_t(device), text_ + 1);
    *end++ = ':';
    deviceSize_ = end - text_;
  }

  // Written at `out`, which has room for the longest: the device's part is
  // copied whole, in a few moves (its room zeroed, so that the copy moves no
  // unset bytes), and the inode number's digits after it.
  char* write(ino_t inode, char* out) const {
    std::memcpy(out, text_, sizeof text_);
    return writeDecimal(std::uint64_t(inode), out + deviceSize_);
  }

 private:
  char text_[2 + 2 * kMostDecimalBytes] = {};
  std::ptrdiff_t deviceSize_;
};

// What a listing's identities need of its volume.
struct Volume {
  bool numbersAreInodes = false, fuse = false;
  InodeIdentity identity{0};  // of the folder's device
};

// The volume of the folder `dir`: one statx for its device and mount, and
// an fstatfs where the mount's type is not known yet. A volume whose type
// cannot be told has each entry looked up (numbersAreInodes and fuse false).
Volume volumeOf(int dir, MountTypes& types) {
  struct statx folder;
  std::optional<std::uint64_t> mount;
  dev_t device;
  if (::statx(dir, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID_UNIQUE, &folder) == 0) {
    device = makedev(folder.stx_dev_major, folder.stx_dev_minor);
    if (folder.stx_mask & STATX_MNT_ID_UNIQUE) mount = folder.stx_mnt_id;
  } else {
    struct stat cached;  // a seccomp profile older than statx
    if (::fstat(dir, &cached) != 0) return {};
    device = cached.st_dev;
  }
  std::optional<std::uint32_t> type = mount ? types.typeOf(*mount) : std::nullopt;
  if (!type) {
    struct statfs system;
    if (::fstatfs(dir, &system) != 0) return {};
    type = static_cast<std::uint32_t>(system.f_type);
    if (mount) types.add(*mount, *type);
  }
  return {listingNumbersAreInodes(*type), *type == kFuseMagic, InodeIdentity(device)};
}

Entry::Kind kindOf(unsigned char type) {
  switch (type) {
    case DT_DIR: return Entry::Kind::Folder;
    case DT_LNK: return Entry::Kind::Link;
    case DT_REG: return Entry::Kind::File;
    case DT_UNKNOWN: return Entry::Kind::Unknown;
    default: return Entry::Kind::Other;
  }
}

OpenedFolder openListing(int at, const std::string& path, int flags, std::shared_ptr<MountTypes> mountTypes);

class LinuxListing final : public FolderListing {
 public:
  LinuxListing(int fd, std::shared_ptr<MountTypes> mountTypes) : stream_(fd), mountTypes_(std::move(mountTypes)) {}

  const Entry* next() override {
    const dirent64* found = stream_.next();
    if (found == nullptr) return nullptr;
    // Emptied and appended to, which for a name that fits the room is a copy
    // and a length, where assign's general replace costs twice that.
    entry_.name.clear();
    entry_.name.append(found->d_name);
    entry_.kind = kindOf(found->d_type);
    entry_.serial = found->d_ino;
    return &entry_;
  }

  bool isFolder(const Entry& entry) override {
    if (entry.kind != Entry::Kind::Unknown) return entry.kind == Entry::Kind::Folder;
    struct stat status;
    if (::fstatat(stream_.fd(), entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return S_ISDIR(status.st_mode);
  }

  OpenedFolder openFolder(const Entry& entry) override {
    // O_NOFOLLOW: the entry may have been replaced by a link since it was listed.
    return openListing(stream_.fd(), entry.name, O_NOFOLLOW, mountTypes_);
  }

  bool holdsFile(const Entry& folder, std::string_view name) override {
    const std::string path = folder.name + '/' + std::string(name);
    struct stat status;
    return ::fstatat(stream_.fd(), path.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(status.st_mode);
  }

  RenameResult rename(const Entry& entry, std::string_view newName) override {
    const int dir = stream_.fd();
    FolderLock lock(dir);
    CallNames names;
    EntryRenames renames(dir, entry.name, names, lock);
    RenameResult result = renames.renameNoReplace(entry.name, newName, KeepName::From);
    // Where the folder tells case apart, a name taken is taken by a
    // different entry: refused at once, without a temporary name.
    if (result.isNameTaken() && mayIgnoreCase()) {
      lock.take();
      result = renameThroughTemporaryName(renames, entry.name, newName);
    }
    return result;  // one result returned, so it is made in place (no move of its texts)
  }

  RenameResult moveUp(const Entry& folder, std::string_view name, std::string_view newName) override {
    // A name taken in this folder is a different entry's: the entry comes
    // from another folder.
    const std::string from = folder.name + '/' + std::string(name);
    const int dir = stream_.fd();
    FolderLock lock(dir);
    CallNames names;
    EntryRenames renames(dir, from, names, lock);
    return renames.renameNoReplace(from, newName, KeepName::To);
  }

  bool removeEmptyFolder(const Entry& folder) override {
    return ::unlinkat(stream_.fd(), folder.name.c_str(), AT_REMOVEDIR) == 0;
  }

  bool holdsLeftReservation(std::string_view name) override {
    mode_t type = 0;
    CallName callName;
    return isLeftReservation(stream_.fd(), callName.of(name), type);
  }

  // The volume and the inode number, where a rename keeps them; on FUSE,
  // whose daemon may give each spelling a number of its own (exFAT does),
  // what a rename keeps there: a file's size and modification time, and of
  // a folder only that it is one, since its time changes with its contents.
  std::string identify(const Entry& entry) override {
    char text[kMostIdentityBytes];
    return std::string(text, writeIdentity(entry, text));
  }

  char* writeIdentity(const Entry& entry, char* out) override {
    Volume& volume = this->volume();
    if (entry.serial != 0 && volume.numbersAreInodes) return volume.identity.write(entry.serial, out);
    struct stat status;
    if (::fstatat(stream_.fd(), entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return out;
      throwErrno(errno, "stat " + entry.name);
    }
    if (!volume.fuse) return InodeIdentity(status.st_dev).write(status.st_ino, out);
    if (S_ISDIR(status.st_mode)) {
      *out = 'd';
      return out + 1;
    }
    // "f<type>:<size>:<seconds>.<nanoseconds>", each number in room for
    // the longest of its type.
    *out++ = 'f';
    const auto number = [&out](auto value, char after) {
      out = std::to_chars(out, out + kMostDigits + 1, value).ptr;
      if (after != '\0') *out++ = after;
    };
    number(status.st_mode & S_IFMT, ':');
    number(status.st_size, ':');
    number(status.st_mtim.tv_sec, '.');
    number(status.st_mtim.tv_nsec, '\0');
    return out;
  }

 private:
  // Asked at the first identity, once per listing.
  Volume& volume() {
    if (!volume_) volume_ = volumeOf(stream_.fd(), *mountTypes_);
    return *volume_;
  }

  // Asked at the first name taken, once per listing.
  bool mayIgnoreCase() {
    if (!mayIgnoreCase_) mayIgnoreCase_ = folderMayIgnoreCase(stream_.fd());
    return *mayIgnoreCase_;
  }

  FolderStream stream_;
  std::shared_ptr<MountTypes> mountTypes_;  // of the walk
  Entry entry_;
  std::optional<bool> mayIgnoreCase_;
  std::optional<Volume> volume_;
};

OpenedFolder openListing(int at, const std::string& path, int flags, std::shared_ptr<MountTypes> mountTypes) {
  const int fd = ::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
  if (fd < 0) {
    const int error = errno;
    switch (error) {
      // Out of descriptors or memory is a fault of the walk, not a folder
      // that cannot be listed.
      case EMFILE:
      case ENFILE:
      case ENOMEM: throwErrno(error, "open " + path);
      case ENOENT: return OpenedFolder::failed(OpenedFolder::Problem::NoSuchFolder);
      // A file; with O_NOFOLLOW also a link that replaced the folder.
      case ENOTDIR: return OpenedFolder::failed(OpenedFolder::Problem::NotAFolder);
      case ELOOP:
        if (flags & O_NOFOLLOW) return OpenedFolder::failed(OpenedFolder::Problem::NotAFolder);
        [[fallthrough]];
      default: return OpenedFolder::failed(OpenedFolder::Problem::CannotList, std::strerror(error));
    }
  }
  return OpenedFolder::opened(std::make_unique<LinuxListing>(fd, std::move(mountTypes)));
}

class LinuxFileSystem final : public FileSystem {
 public:
  OpenedFolder openFolder(const std::string& folderText) override {
    if (folderText.empty()) return OpenedFolder::failed(OpenedFolder::Problem::NoSuchFolder);
    return openListing(AT_FDCWD, folderText, 0, std::make_shared<MountTypes>());
  }
};

}  // namespace

FileSystem& nativeFileSystem() {
  static LinuxFileSystem fileSystem;
  return fileSystem;
}

bool namesCaseSensitiveSystemRoot(const std::string& folderText) {
  struct stat folder, root;
  if (::stat(folderText.c_str(), &folder) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;  // nothing there: no root
    throwErrno(errno, "examine " + folderText);
  }
  if (::stat("/", &root) != 0) throwErrno(errno, "examine /");
  return folder.st_dev == root.st_dev && folder.st_ino == root.st_ino;
}

}  // namespace rescase

// The file-system layer on Windows, through the wide (UTF-16) API only.
//
// Every path goes to Windows in extended-length form ("\\?\D:\...",
// "\\?\UNC\server\share\..."). The limit is then the file system's, some
// 32767 code units, and not the classic 260 of MAX_PATH, past which the
// deep resource folders of real projects would quietly stay unconverted; and
// Windows takes the names as they are, so an entry whose name ends in a dot
// or a space, which the classic form strips, is still the entry reached.

#include "rename/windows/file_system.h"

#include <windows.h>

#include <memory>
#include <stdexcept>
#include <system_error>

#include "rename/file_system.h"
#include "rename/lower_case.h"
#include "rename/two_step_rename.h"
#include "rename/windows/extended_length_path.h"
#include "rename/windows/system_message.h"
#include "rename/windows/utf16.h"

namespace rescase {
namespace windows {
namespace {

// A text that a Win32 call writes into a buffer, answering with its length,
// or with the size it needs where the buffer is too small; nullopt where it
// answers 0. The text may grow between two calls: the loop asks again.
template <class Call>
std::optional<std::wstring> textFrom(Call call) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = call(text.data(), DWORD(text.size()));
    if (length == 0) return std::nullopt;
    const bool whole = length < text.size();  // else the size it needs, with the terminating zero
    text.resize(length);
    if (whole) return text;
  }
}

}  // namespace

CurrentFolders currentFolders() {
  std::optional<std::wstring> process =
      textFrom([](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); });
  if (!process) throw std::system_error(int(::GetLastError()), std::system_category(), "read the current folder");
  // Windows keeps the other drives' current folders in hidden environment
  // variables, one for each drive: "=D:".
  return {std::move(*process), [](wchar_t drive) {
            const wchar_t name[] = {L'=', drive >= L'a' && drive <= L'z' ? wchar_t(drive - L'a' + L'A') : drive, L':', 0};
            return textFrom([&](wchar_t* buffer, DWORD size) { return ::GetEnvironmentVariableW(name, buffer, size); });
          }};
}

namespace {

[[noreturn]] void throwWin32(DWORD error, const std::string& what) {
  throw std::system_error(int(error), std::system_category(), what);
}

// Names given to the layer are the walk's own, which came from utf8FromWide,
// or their lower-case forms, which change only ASCII bytes.
std::wstring wideName(std::string_view name) {
  std::optional<std::wstring> wide = wideFromUtf8(name);
  if (!wide) throw std::invalid_argument("not a name from a folder listing: " + std::string(name));
  return std::move(*wide);
}

bool isExhaustion(DWORD error) {
  return error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY || error == ERROR_TOO_MANY_OPEN_FILES ||
         error == ERROR_NO_SYSTEM_RESOURCES;
}

// Renames without ever replacing an existing entry: MoveFileExW without
// MOVEFILE_REPLACE_EXISTING. Returns 0 or the Win32 error of the refusal.
DWORD moveNoReplace(const std::wstring& from, const std::wstring& to) {
  return ::MoveFileExW(from.c_str(), to.c_str(), 0) ? 0 : ::GetLastError();
}

bool isNameTaken(DWORD error) { return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS; }

RenameResult resultOf(DWORD error, std::string_view name) {
  switch (error) {
    case 0: return RenameResult::renamed();
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return RenameResult::vanished();
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return RenameResult::refused(RefusalReason::NameTaken);
    case ERROR_WRITE_PROTECT: return RenameResult::refused(RefusalReason::ReadOnly);
    case ERROR_ACCESS_DENIED: return RenameResult::refused(RefusalReason::PermissionDenied);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_BUSY: return RenameResult::refused(RefusalReason::InUse);
    case ERROR_FILENAME_EXCED_RANGE: return RenameResult::refused(RefusalReason::NameTooLong);
    default: throwWin32(error, "rename " + std::string(name));
  }
}

// Whether the two names differ, but only in the case of the letters A-Z: on
// a volume that ignores case both spell the same entry.
bool isCaseOnlyChange(std::wstring_view name, std::wstring_view newName) {
  return name != newName && equalsIgnoringCase<wchar_t>(name, newName);
}

// Whether the folder stores the entry at `path` under exactly `name`: a
// lookup by name ignores case, the name it yields is the one on disk.
bool storedNameIs(const std::wstring& path, std::wstring_view name) {
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return false;
  ::FindClose(find);
  return name == data.cFileName;
}

// Whether the folder holds an entry stored under exactly `name`, beside any
// other spelling of it. Only a folder that tells case apart can hold two
// (Wine's Unix folders, Windows' case-sensitive ones), and there a lookup by
// name finds whichever the folder lists first; so every entry whose name
// differs from `name` at most in its letters is looked at, found through a
// pattern with "?" in place of each letter.
bool holdsExactly(const std::wstring& folder, std::wstring_view name) {
  std::wstring pattern(name);
  for (wchar_t& c : pattern)
    if (isCapital(c) || (c >= L'a' && c <= L'z')) c = L'?';
  WIN32_FIND_DATAW data;
  const HANDLE find =
      ::FindFirstFileExW((folder + pattern).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool held = false;
  do held = name == data.cFileName;
  while (!held && ::FindNextFileW(find, &data));
  ::FindClose(find);
  return held;
}

// The folder's renames for the two-step case-only rename, which is needed
// where one MoveFileExW does not change the stored case: Wine 8 reports
// success and keeps the old spelling, and so can other file systems and
// network redirectors. Through a temporary name each step is a rename to a
// name that differs in more than case.
class FolderRenames final : public NoReplaceRenames {
 public:
  explicit FolderRenames(const std::wstring& folder) : folder_(folder) {}
  // MoveFileExW renames whole or not at all: no name is ever half kept.
  RenameResult renameNoReplace(std::string_view from, std::string_view to, KeepName /*keep*/) override {
    return resultOf(moveNoReplace(folder_ + wideName(from), folder_ + wideName(to)), from);
  }

  bool makeFolder(std::string_view name) override {
    if (::CreateDirectoryW((folder_ + wideName(name)).c_str(), nullptr)) return true;
    const DWORD error = ::GetLastError();
    if (isNameTaken(error)) return false;
    throwWin32(error, "make folder " + std::string(name));
  }

  bool removeFolder(std::string_view name) override { return ::RemoveDirectoryW((folder_ + wideName(name)).c_str()); }

  bool holds(std::string_view name) override {
    if (::GetFileAttributesW((folder_ + wideName(name)).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = ::GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
  }

 private:
  const std::wstring& folder_;
};

Entry::Kind kindOf(const WIN32_FIND_DATAW& data) {
  // Symbolic links, junctions and volume mount points are name surrogates:
  // they lead elsewhere, perhaps out of the chosen folder or round in a loop.
  // Other reparse points, such as cloud-file placeholders, are the folder or
  // file itself.
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(data.dwReserved0))
    return Entry::Kind::Link;
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Entry::Kind::Folder : Entry::Kind::File;
}

OpenedFolder openListing(std::wstring folder);

class WindowsListing final : public FolderListing {
 public:
  // `folder` ends with a separator; `first` is what FindFirstFileExW found.
  WindowsListing(std::wstring folder, HANDLE find, const WIN32_FIND_DATAW& first)
      : folder_(std::move(folder)), find_(find), data_(first) {}
  WindowsListing(const WindowsListing&) = delete;
  WindowsListing& operator=(const WindowsListing&) = delete;
  ~WindowsListing() override { ::FindClose(find_); }

  const Entry* next() override {
    if (!firstPending_ && !::FindNextFileW(find_, &data_)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_NO_MORE_FILES) return nullptr;
      throwWin32(error, "read folder listing");
    }
    firstPending_ = false;
    entry_.name = utf8FromWide(data_.cFileName);
    entry_.kind = kindOf(data_);
    return &entry_;
  }

  // Every entry this listing yields has its kind from the listing itself.
  bool isFolder(const Entry& entry) override { return entry.kind == Entry::Kind::Folder; }

  // Race: a folder that another program replaces with a junction after it
  // was listed is followed; only a listing through an open handle could tell.
  OpenedFolder openFolder(const Entry& entry) override {
    return openListing(folder_ + wideName(entry.name) + L'\\');
  }

  bool holdsFile(const Entry& folder, std::string_view name) override {
    const std::wstring path = folder_ + wideName(folder.name) + L'\\' + wideName(name);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  RenameResult rename(const Entry& entry, std::string_view newName) override {
    const std::wstring name = wideName(entry.name), target = wideName(newName);
    const bool caseOnly = isCaseOnlyChange(name, target);
    const DWORD error = moveNoReplace(folder_ + name, folder_ + target);
    if (error == 0 && (!caseOnly || storedNameIs(folder_ + target, target))) return RenameResult::renamed();
    if (caseOnly && (error == 0 || isNameTaken(error))) {
      // A different entry stored under exactly the new name. Through a
      // temporary name the entry could not come back under Wine, where its
      // old name finds the other entry too.
      if (error != 0 && holdsExactly(folder_, target)) return RenameResult::refused(RefusalReason::NameTaken);
      FolderRenames renames(folder_);
      return renameThroughTemporaryName(renames, entry.name, newName);
    }
    return resultOf(error, entry.name);
  }

  RenameResult moveUp(const Entry& folder, std::string_view name, std::string_view newName) override {
    return resultOf(moveNoReplace(folder_ + wideName(folder.name) + L'\\' + wideName(name), folder_ + wideName(newName)),
                    name);
  }

  bool removeEmptyFolder(const Entry& folder) override {
    return ::RemoveDirectoryW((folder_ + wideName(folder.name)).c_str());
  }

  // MoveFileExW refuses a taken name itself: nothing is ever reserved.
  bool holdsLeftReservation(std::string_view) override { return false; }

  // What a rename keeps of an entry, from its listing: whether it is a
  // folder, and a file's size and last write time. Looked up afresh, since
  // the listing's data is of its last entry only.
  std::string identify(const Entry& entry) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW((folder_ + wideName(entry.name)).c_str(), GetFileExInfoStandard, &data)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
      throwWin32(error, "look up " + entry.name);
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return "d";
    const auto wide = [](DWORD high, DWORD low) { return (std::uint64_t(high) << 32) | low; };
    return "f" + std::to_string(wide(data.nFileSizeHigh, data.nFileSizeLow)) + ":" +
           std::to_string(wide(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime));
  }

 private:
  std::wstring folder_;
  HANDLE find_;
  WIN32_FIND_DATAW data_;
  bool firstPending_ = true;
  Entry entry_;
};

OpenedFolder openListing(std::wstring folder) {
  WIN32_FIND_DATAW first;
  // All names, every attribute; FindExInfoBasic leaves out the 8.3 aliases.
  const HANDLE find = ::FindFirstFileExW((folder + L'*').c_str(), FindExInfoBasic, &first, FindExSearchNameMatch,
                                         nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    // Running out of memory or handles is a fault of the walk, not a folder
    // that cannot be listed.
    const DWORD error = ::GetLastError();
    if (isExhaustion(error)) throwWin32(error, "list " + utf8FromWide(folder));
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return OpenedFolder::failed(OpenedFolder::Problem::NoSuchFolder);
    if (error == ERROR_DIRECTORY) return OpenedFolder::failed(OpenedFolder::Problem::NotAFolder);
    return OpenedFolder::failed(OpenedFolder::Problem::CannotList, systemMessage(error));
  }
  return OpenedFolder::opened(std::make_unique<WindowsListing>(std::move(folder), find, first));
}

// Whether a folder text that Windows found nothing at names a file: a folder
// text joined with names ends in a separator, and a file's path with a
// separator after it is no path at all to Windows.
bool namesAFile(std::wstring path) {
  while (path.size() > 1 && path.back() == L'\\') path.pop_back();
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

class WindowsFileSystem final : public FileSystem {
 public:
  OpenedFolder openFolder(const std::string& folderText) override {
    std::optional<std::wstring> folder = extendedLengthPath(folderText, currentFolders());
    if (!folder) return OpenedFolder::failed(OpenedFolder::Problem::NoSuchFolder);
    // The directory attribute: links and junctions to a folder count.
    const DWORD attributes = ::GetFileAttributesW(folder->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME)
        return OpenedFolder::failed(namesAFile(*folder) ? OpenedFolder::Problem::NotAFolder
                                                        : OpenedFolder::Problem::NoSuchFolder);
      if (error == ERROR_DIRECTORY) return OpenedFolder::failed(OpenedFolder::Problem::NotAFolder);
      return OpenedFolder::failed(OpenedFolder::Problem::CannotList, systemMessage(error));
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return OpenedFolder::failed(OpenedFolder::Problem::NotAFolder);
    if (folder->back() != L'\\') *folder += L'\\';
    return openListing(std::move(*folder));
  }
};

}  // namespace

}  // namespace windows

FileSystem& nativeFileSystem() {
  static windows::WindowsFileSystem fileSystem;
  return fileSystem;
}

// Drive roots resolve names without regard to case, like every folder here.
bool namesCaseSensitiveSystemRoot(const std::string& /*folderText*/) { return false; }

}  // namespace rescase

// The journal's file on Windows: a view of a file mapping, both made again
// with the file's new size whenever the view moves on (a mapping cannot
// grow in place).

#include <windows.h>

#include <cstdlib>
#include <system_error>
#include <utility>

#include "cli/journal.h"
#include "rename/windows/utf16.h"

namespace rescase::cli {
namespace {

[[noreturn]] void throwWin32(DWORD error, const std::string& what) {
  throw std::system_error(int(error), std::system_category(), what);
}

class MappedFile final : public SharedFile {
 public:
  MappedFile(HANDLE file, std::string path) : file_(file), path_(std::move(path)) {}
  ~MappedFile() override {
    unmap();
    if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
  }

 protected:
  // A mapping larger than its file makes the file that long.
  char* map(std::size_t offset, std::size_t end) override {
    const ULONGLONG size = end, start = offset;
    const HANDLE mapping = ::CreateFileMappingW(file_, nullptr, PAGE_READWRITE, DWORD(size >> 32), DWORD(size), nullptr);
    if (mapping == nullptr) throwWin32(::GetLastError(), path_);
    void* const view = ::MapViewOfFile(mapping, FILE_MAP_WRITE, DWORD(start >> 32), DWORD(start), end - offset);
    if (view == nullptr) {
      const DWORD error = ::GetLastError();
      ::CloseHandle(mapping);
      throwWin32(error, path_);
    }
    unmap();
    mapping_ = mapping;
    view_ = view;
    return static_cast<char*>(view);
  }

  void close(std::size_t length) override {
    unmap();
    LARGE_INTEGER end;
    end.QuadPart = LONGLONG(length);
    if (!::SetFilePointerEx(file_, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(file_))
      throwWin32(::GetLastError(), path_);
    if (!::CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE))) throwWin32(::GetLastError(), path_);
  }

 private:
  void unmap() {
    if (view_ != nullptr) ::UnmapViewOfFile(view_);
    if (mapping_ != nullptr) ::CloseHandle(mapping_);
    view_ = nullptr;
    mapping_ = nullptr;
  }

  HANDLE file_;
  std::string path_;
  HANDLE mapping_ = nullptr;
  void* view_ = nullptr;
};

}  // namespace

std::unique_ptr<SharedFile> SharedFile::create(const std::string& path) {
  const std::optional<windows::WideText> wide = windows::wideFromUtf8(path);
  if (!wide) throw std::system_error(int(ERROR_INVALID_NAME), std::system_category(), path);
  const HANDLE file = ::CreateFileW(reinterpret_cast<const wchar_t*>(wide->c_str()), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // As on Linux: a name taken is EEXIST, which the caller tries again on.
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
      throw std::system_error(std::make_error_code(std::errc::file_exists), path);
    throwWin32(error, path);
  }
  return std::make_unique<MappedFile>(file, path);
}

std::string journalFolder() {
  const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA");
  if (local == nullptr || local[0] == L'\0') return {};
  return windows::utf8FromWide(reinterpret_cast<const windows::WideChar*>(local)) + "\\rescase";
}

}  // namespace rescase::cli

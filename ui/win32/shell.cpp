#include "ui/win32/shell.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <filesystem>
#include <stdexcept>

#include "rename/windows/utf16.h"

namespace rescase::win32 {

namespace {

// The browser sends this when the edit box holds a text that names no
// folder; a non-zero answer keeps the browser open.
int CALLBACK KeepOpenOnInvalidText(HWND, UINT message, LPARAM, LPARAM) {
  return message == BFFM_VALIDATEFAILEDW ? 1 : 0;
}

// The shell's browser with its edit box needs COM in a single-threaded
// apartment; a thread that has one already keeps it.
class ComApartment {
 public:
  ComApartment() : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (initialized_) CoUninitialize();
  }

 private:
  bool initialized_;
};

std::wstring ProgramName() {
  std::wstring file(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size()));
    if (length < file.size()) {
      file.resize(length);
      return std::filesystem::path(file).stem().wstring();
    }
    file.resize(file.size() * 2);
  }
}

}  // namespace

std::wstring Wide(std::string_view text) {
  const std::optional<std::wstring> wide = windows::wideFromUtf8(text);
  if (!wide) throw std::invalid_argument("a window text that is not UTF-8");
  return *wide;
}

std::optional<std::wstring> ChooseFolder(HWND owner, const std::wstring& instruction) {
  ComApartment apartment;
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.pidlRoot = nullptr;  // the desktop, the top of the namespace
  info.lpszTitle = instruction.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX | BIF_VALIDATE;
  info.lpfn = &KeepOpenOnInvalidText;
  PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
  if (item == nullptr) return std::nullopt;
  // Room for an extended-length path; the classic call stops at MAX_PATH.
  std::wstring path(32768, L'\0');
  const bool isPath = SHGetPathFromIDListEx(item, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
  CoTaskMemFree(item);
  if (!isPath) throw std::runtime_error("the chooser confirmed an item that is no file-system folder");
  path.resize(wcslen(path.c_str()));
  return path;
}

void ShowMessageBox(const std::wstring& text, UINT icon) {
  // No owner: a box without one is centred on the screen, and MB_TASKMODAL
  // disables every window of the program while it is open.
  static const std::wstring caption = ProgramName();
  MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_TASKMODAL | MB_SETFOREGROUND | icon);
}

void OpenWebPage(HWND owner, const std::wstring& address) {
  ShellExecuteW(owner, nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace rescase::win32

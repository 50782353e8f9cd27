#include "cli/windows/console.h"

#include <algorithm>
#include <string_view>

#include "rename/windows/system_message.h"
#include "rename/windows/utf16.h"

namespace rescase::cli {
namespace {

// Consoles before Windows 8 refuse a single write of much more than 64 KiB.
constexpr std::size_t kConsoleChunk = 8 * 1024;

// The length of the longest start of `text` that ends on a whole UTF-8
// sequence: a character split between two writes is held back.
std::size_t wholeSequences(std::string_view text) {
  for (std::size_t back = 1; back <= std::min<std::size_t>(3, text.size()); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? text.size() - back : text.size();
  }
  return text.size();
}

// A write that took nothing and said no error: one more would hang.
bool noProgress() {
  ::SetLastError(ERROR_WRITE_FAULT);
  return false;
}

bool isConsoleHandle(HANDLE handle) {
  DWORD mode = 0;
  return ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode);
}

}  // namespace

StandardOutput::StandardOutput(DWORD standardHandle)
    : StandardOutput(::GetStdHandle(standardHandle), isConsoleHandle(::GetStdHandle(standardHandle)),
                     standardHandle == STD_ERROR_HANDLE) {}

StandardOutput::StandardOutput(HANDLE handle, bool isConsole, bool isError)
    : SystemOutput(isConsole || isError ? Buffering::Lines : Buffering::Blocks), handle_(handle), isConsole_(isConsole) {}

StandardOutput::~StandardOutput() {
  sync();
  if (modeChanged_) ::SetConsoleMode(handle_, originalMode_);
}

bool StandardOutput::takesEscapes() {
  if (!isConsole_ || !::GetConsoleMode(handle_, &originalMode_)) return false;
  if (originalMode_ & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
  modeChanged_ = ::SetConsoleMode(handle_, originalMode_ | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  return modeChanged_;
}

std::string StandardOutput::write(std::string_view bytes) {
  if (isConsole_ ? writeToConsole(bytes) : writeToFile(bytes)) return {};
  return windows::systemMessage(::GetLastError());
}

std::size_t StandardOutput::writableLength(std::string_view pending) const {
  return isConsole_ ? wholeSequences(pending) : pending.size();
}

bool StandardOutput::writeToConsole(std::string_view text) {
  // Every text here came from the wide API through utf8FromWide, lone
  // surrogates included, so the strict decoder gets all of it back.
  const std::wstring wide = windows::wideFromUtf8(text).value_or(L"\uFFFD");
  for (std::size_t start = 0; start < wide.size();) {
    std::size_t length = std::min(kConsoleChunk, wide.size() - start);
    if (start + length < wide.size() && IS_HIGH_SURROGATE(wide[start + length - 1])) --length;  // keep pairs whole
    DWORD written = 0;
    if (!::WriteConsoleW(handle_, wide.data() + start, DWORD(length), &written, nullptr)) return false;
    if (written == 0) return noProgress();
    start += written;
  }
  return true;
}

bool StandardOutput::writeToFile(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(handle_, bytes.data(), DWORD(bytes.size()), &written, nullptr)) return false;
    if (written == 0) return noProgress();
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace rescase::cli

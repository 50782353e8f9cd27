#include "console_windows.h"

#include <algorithm>
#include <string_view>

#include "utf16.h"

namespace rescase::cli {
namespace {

constexpr std::size_t kFileBlock = 64 * 1024;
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

}  // namespace

StandardOutput::StandardOutput(DWORD standardHandle) : handle_(::GetStdHandle(standardHandle)) {
  DWORD mode = 0;
  isConsole_ = ::GetFileType(handle_) == FILE_TYPE_CHAR && ::GetConsoleMode(handle_, &mode);
}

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

StandardOutput::int_type StandardOutput::overflow(int_type byte) {
  if (traits_type::eq_int_type(byte, traits_type::eof())) return sync() == 0 ? 0 : traits_type::eof();
  const char c = traits_type::to_char_type(byte);
  return xsputn(&c, 1) == 1 ? byte : traits_type::eof();
}

std::streamsize StandardOutput::xsputn(const char* bytes, std::streamsize count) {
  if (failed_) return 0;
  const std::string_view text(bytes, std::size_t(count));
  pending_ += text;
  const bool due = isConsole_ ? text.find('\n') != std::string_view::npos : pending_.size() >= kFileBlock;
  if (due && !writePending(false)) return 0;
  return count;
}

int StandardOutput::sync() { return !failed_ && writePending(true) ? 0 : -1; }

bool StandardOutput::writePending(bool all) {
  const std::size_t length = isConsole_ && !all ? wholeSequences(pending_) : pending_.size();
  const std::string_view text(pending_.data(), length);
  failed_ = !(isConsole_ ? writeToConsole(text) : writeToFile(text));
  pending_.erase(0, failed_ ? pending_.size() : length);
  return !failed_;
}

bool StandardOutput::writeToConsole(std::string_view text) {
  // Every text here came from the wide API through utf8FromWide, lone
  // surrogates included, so the strict decoder gets all of it back.
  const std::wstring wide = windows::wideFromUtf8(text).value_or(L"\uFFFD");
  for (std::size_t start = 0; start < wide.size();) {
    std::size_t length = std::min(kConsoleChunk, wide.size() - start);
    if (start + length < wide.size() && IS_HIGH_SURROGATE(wide[start + length - 1])) --length;  // keep pairs whole
    DWORD written = 0;
    if (!::WriteConsoleW(handle_, wide.data() + start, DWORD(length), &written, nullptr) || written == 0) return false;
    start += written;
  }
  return true;
}

bool StandardOutput::writeToFile(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(handle_, bytes.data(), DWORD(bytes.size()), &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace rescase::cli

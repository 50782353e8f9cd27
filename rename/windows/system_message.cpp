/*
 * Fetches Windows' text for an error code, trims its end and converts it to UTF-8, falling back to
 * the bare number when there is no text.
 */
#include "rename/windows/system_message.h"

#include <windows.h>

#include <string_view>

#include "rename/windows/utf16.h"

namespace rescase::windows {

std::string systemMessage(unsigned long error) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0) return "error " + std::to_string(error);
  std::wstring_view words(text, length);
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' ' || words.back() == L'.'))
    words.remove_suffix(1);
  // Converted before the free, because `words` only views the buffer that FormatMessageW
  // allocated.
  std::string message = utf8FromWide(words);
  ::LocalFree(text);
  return message;
}

}  // namespace rescase::windows

#include "rename/windows/extended_length_path.h"

#include <algorithm>
#include <vector>

namespace rescase::windows {
namespace {

constexpr WideChar kSeparator = WideChar('\\');

WideText ascii(std::string_view text) { return WideText(text.begin(), text.end()); }

bool startsWith(WideView text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, WideChar b) { return WideChar(a) == b; });
}

WideChar upperCase(WideChar c) { return c >= WideChar('a') && c <= WideChar('z') ? WideChar(c - 'a' + 'A') : c; }

WideText withBackslashes(WideText path) {
  std::replace(path.begin(), path.end(), WideChar('/'), kSeparator);
  return path;
}

// "\\.\" and "\\?\" begin a device path; Windows resolves "." and ".." in it
// but no extended form exists for it.
bool isDevicePath(WideView path) {
  return path.size() >= 3 && startsWith(path, R"(\\)") && (path[2] == WideChar('.') || path[2] == WideChar('?')) &&
         (path.size() == 3 || path[3] == kSeparator);
}

// How much of a full path is its root, which ".." never leaves and which
// is kept as it is: "D:\", "\\server\share\", "\\.\".
std::size_t rootLength(WideView path) {
  if (isDevicePath(path)) return std::min<std::size_t>(4, path.size());
  if (startsWith(path, R"(\\)")) {
    const std::size_t serverEnd = path.find(kSeparator, 2);
    if (serverEnd == WideView::npos) return path.size();
    const std::size_t shareEnd = path.find(kSeparator, serverEnd + 1);
    return shareEnd == WideView::npos ? path.size() : shareEnd + 1;
  }
  return std::min<std::size_t>(3, path.size());
}

// A drive's current folder for a drive-relative text: the process's where it
// is on that drive, else the one Windows keeps for the drive, else its root.
WideText currentFolderOfDrive(WideChar drive, const CurrentFolders& current) {
  const WideView process = current.process;
  if (process.size() >= 2 && process[1] == WideChar(':') && upperCase(process[0]) == upperCase(drive))
    return current.process;
  if (current.ofDrive)
    if (std::optional<WideText> folder = current.ofDrive(drive)) return std::move(*folder);
  return drive + ascii(R"(:\)");
}

// `path` joined to the folder it is relative to, in backslashes.
WideText fullPath(WideText path, const CurrentFolders& current) {
  path = withBackslashes(std::move(path));
  if (startsWith(path, R"(\\)")) return path;  // a network or device path
  if (path.size() >= 2 && path[1] == WideChar(':')) {
    if (path.size() >= 3 && path[2] == kSeparator) return path;  // "D:\..."
    return withBackslashes(currentFolderOfDrive(path[0], current)) + kSeparator + path.substr(2);
  }
  const WideText process = withBackslashes(current.process);
  if (path[0] == kSeparator) {  // "\res": from the root of the current folder
    WideText root = process.substr(0, rootLength(process));
    if (root.empty() || root.back() != kSeparator) root += kSeparator;
    return root + path.substr(1);
  }
  return process + kSeparator + path;
}

// A full path in backslashes with its names resolved after the root.
WideText resolved(WideView path) {
  const std::size_t root = rootLength(path);
  std::vector<WideView> names;
  const WideView rest = path.substr(root);
  for (std::size_t start = 0; start <= rest.size();) {
    const std::size_t end = std::min(rest.find(kSeparator, start), rest.size());
    WideView name = rest.substr(start, end - start);
    const bool last = end == rest.size();
    start = end + 1;
    if (name.empty() && !last) continue;  // a run of separators
    if (name == ascii(".")) continue;
    if (name == ascii("..")) {
      if (!names.empty()) names.pop_back();
      continue;
    }
    if (!last) {
      if (name.back() == WideChar('.')) name.remove_suffix(1);
    } else {
      while (!name.empty() && (name.back() == WideChar('.') || name.back() == WideChar(' '))) name.remove_suffix(1);
      // A text that ends in a separator keeps it; one that ends in "." or
      // "..", or in dots and spaces alone after the root, has none.
      if (name.empty() && names.empty()) break;
    }
    names.push_back(name);
  }
  WideText result(path.substr(0, root));
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) result += kSeparator;
    result += names[i];
  }
  return result;
}

}  // namespace

std::optional<WideText> extendedLengthPath(std::string_view folderText, const CurrentFolders& current) {
  std::optional<WideText> wide = wideFromUtf8(folderText);
  if (!wide || wide->empty()) return std::nullopt;
  if (startsWith(*wide, R"(\\?\)")) return wide;  // already past Windows' path parsing
  const WideText full = resolved(fullPath(std::move(*wide), current));
  if (isDevicePath(full)) return full;
  if (startsWith(full, R"(\\)")) return ascii(R"(\\?\UNC\)") + full.substr(2);
  return ascii(R"(\\?\)") + full;
}

}  // namespace rescase::windows

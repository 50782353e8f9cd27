#include "android/ignore_list.h"

#include <algorithm>

#include "android/java_case.h"
#include "rename/lower_case.h"

namespace rescase {
namespace {

bool consumePrefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

template <typename Each>
void forEachPattern(std::string_view patterns, Each each) {
  for (std::size_t start = 0; start <= patterns.size();) {
    const std::size_t end = std::min(patterns.find(':', start), patterns.size());
    each(patterns.substr(start, end - start));
    start = end + 1;
  }
}

// A name that matches a text anchored at `byte` can have at that end: the
// byte in either case, any byte of a character beyond ASCII (four of them
// match ASCII letters), and where the text has such a character there, the
// ASCII letters that four of them match.
void markAnchor(std::array<bool, 256>& bytes, char byte) {
  const char lowered = lowerCase(byte);
  bytes[static_cast<unsigned char>(lowered)] = true;
  if (lowered >= 'a' && lowered <= 'z') bytes[static_cast<unsigned char>(lowered - 'a' + 'A')] = true;
  for (int high = 0x80; high < 0x100; ++high) bytes[high] = true;
  if (static_cast<unsigned char>(byte) >= 0x80)
    for (char letter : std::string_view("iIsSkK")) bytes[static_cast<unsigned char>(letter)] = true;
}

}  // namespace

bool AndroidIgnoreList::buildStopsOn(std::string_view patterns) {
  bool stops = false;
  forEachPattern(patterns, [&](std::string_view text) { stops = stops || text == "!"; });
  return stops;
}

// Where the build's own description is silent, this follows the syntax as
// it is commonly documented: "!" before "<dir>" or "<file>", one "*" only
// (a leading one wins, and the rest is matched as it is). Empty patterns
// match nothing.
AndroidIgnoreList::AndroidIgnoreList(std::string_view patterns) {
  forEachPattern(patterns, [&](std::string_view text) {
    consumePrefix(text, "!");
    bool folders = true, files = true;
    if (consumePrefix(text, "<dir>"))
      files = false;
    else if (consumePrefix(text, "<file>"))
      folders = false;
    if (text == "*") {
      allFolders_ = allFolders_ || folders;
      allFiles_ = allFiles_ || files;
      return;
    }
    Anchor anchor = Anchor::Whole;
    if (text.size() > 1 && text.front() == '*') {
      anchor = Anchor::End;
      text.remove_prefix(1);
    } else if (text.size() > 1 && text.back() == '*') {
      anchor = Anchor::Start;
      text.remove_suffix(1);
    }
    if (text.empty()) return;
    patterns_.push_back({std::string(text), anchor, folders, files});
    if (anchor == Anchor::End)
      markAnchor(endsAPattern_, text.back());
    else
      markAnchor(startsAPattern_, text.front());
  });
}

bool AndroidIgnoreList::matches(std::string_view name, bool isFolder) const {
  for (const Pattern& pattern : patterns_) {
    if (!(isFolder ? pattern.folders : pattern.files)) continue;
    switch (pattern.anchor) {
      case Anchor::Whole:
        if (javaEqualsIgnoringCase(name, pattern.text)) return true;
        break;
      case Anchor::Start:
        if (javaStartsWithIgnoringCase(name, pattern.text)) return true;
        break;
      case Anchor::End:
        if (javaEndsWithIgnoringCase(name, pattern.text)) return true;
        break;
    }
  }
  return false;
}

}  // namespace rescase

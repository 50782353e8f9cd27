#include "android/ignore_list.h"

#include <algorithm>

#include "rename/lower_case.h"

namespace rescase {
namespace {

bool consumePrefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

}  // namespace

// Where the build's own description is silent, this follows the syntax as
// it is commonly documented: "!" before "<dir>" or "<file>", one "*" only
// (a leading one wins, and the rest is matched as it is), and a lone "*" is
// no catch-all but the name "*". Empty patterns match nothing. Case is
// ignored for A-Z only.
AndroidIgnoreList::AndroidIgnoreList(std::string_view patterns) {
  for (std::size_t start = 0; start <= patterns.size();) {
    const std::size_t end = std::min(patterns.find(':', start), patterns.size());
    std::string_view text = patterns.substr(start, end - start);
    start = end + 1;
    consumePrefix(text, "!");
    bool folders = true, files = true;
    if (consumePrefix(text, "<dir>"))
      files = false;
    else if (consumePrefix(text, "<file>"))
      folders = false;
    Anchor anchor = Anchor::Whole;
    if (text.size() > 1 && text.front() == '*') {
      anchor = Anchor::End;
      text.remove_prefix(1);
    } else if (text.size() > 1 && text.back() == '*') {
      anchor = Anchor::Start;
      text.remove_suffix(1);
    }
    if (text.empty()) continue;
    patterns_.push_back({lowerCaseForm(text), anchor, folders, files});
    const char anchorByte = lowerCase(anchor == Anchor::End ? text.back() : text.front());
    std::array<bool, 256>& anchorBytes = anchor == Anchor::End ? endsAPattern_ : startsAPattern_;
    anchorBytes[static_cast<unsigned char>(anchorByte)] = true;
    if (anchorByte >= 'a' && anchorByte <= 'z') anchorBytes[static_cast<unsigned char>(anchorByte - 'a' + 'A')] = true;
  }
}

bool AndroidIgnoreList::matches(std::string_view name, bool isFolder) const {
  for (const Pattern& pattern : patterns_) {
    if (!(isFolder ? pattern.folders : pattern.files) || name.size() < pattern.text.size()) continue;
    const std::size_t size = pattern.text.size();
    switch (pattern.anchor) {
      case Anchor::Whole:
        if (name.size() == size && equalsIgnoringCase(name, pattern.text)) return true;
        break;
      case Anchor::Start:
        if (equalsIgnoringCase(name.substr(0, size), pattern.text)) return true;
        break;
      case Anchor::End:
        if (equalsIgnoringCase(name.substr(name.size() - size), pattern.text)) return true;
        break;
    }
  }
  return false;
}

}  // namespace rescase

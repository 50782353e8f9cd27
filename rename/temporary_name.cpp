#include "rename/temporary_name.h"

#include "rename/fingerprint.h"
#include "rename/lower_case.h"

namespace rescase {
namespace {

constexpr std::string_view kPrefix = ".rescase-";
constexpr std::size_t kHexDigits = 16;
// ".rescase-<tag>=<digest>-": what the shortened form spends before the
// old name's beginning.
constexpr std::size_t kShortenedOverhead = kPrefix.size() + kHexDigits + 1 + kHexDigits + 1;

void appendHex(std::string& text, std::uint64_t number) {
  for (int shift = 60; shift >= 0; shift -= 4) text += "0123456789abcdef"[(number >> shift) & 0xF];
}

bool isHex(std::string_view digits) {
  if (digits.size() != kHexDigits) return false;
  for (char c : digits)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string temporaryNameFor(std::string_view oldName, std::uint64_t tag) {
  std::string name(kPrefix);
  appendHex(name, tag);
  if (name.size() + 1 + oldName.size() <= kTemporaryNameLimit) return name.append("-").append(oldName);
  name += '=';
  appendHex(name, Fingerprint().add(oldName).value());
  // A character has at most three bytes after its first.
  std::size_t cut = kTemporaryNameLimit - kShortenedOverhead;
  for (int back = 0; back < 3 && isContinuationByte(oldName[cut]); ++back) --cut;
  return name.append("-").append(oldName.substr(0, cut));
}

std::optional<ParkedName> parseTemporaryName(std::string_view name) {
  if (!name.starts_with(kPrefix)) return std::nullopt;
  std::string_view rest = name.substr(kPrefix.size());
  if (rest.size() < kHexDigits + 2 || !isHex(rest.substr(0, kHexDigits))) return std::nullopt;
  const char form = rest[kHexDigits];
  rest.remove_prefix(kHexDigits + 1);
  if (form == '-') {
    if (!isValidUtf8(rest) || !hasCapitals(rest)) return std::nullopt;
    return ParkedName{rest, true};
  }
  // Only a name that would not fit whole is shortened, so a shortened form
  // is as long as the limit, less at most the bytes of one character cut off.
  if (form != '=' || name.size() > kTemporaryNameLimit || name.size() + 3 < kTemporaryNameLimit) return std::nullopt;
  if (!isHex(rest.substr(0, kHexDigits)) || rest[kHexDigits] != '-') return std::nullopt;
  rest.remove_prefix(kHexDigits + 1);
  if (!isValidUtf8(rest)) return std::nullopt;
  return ParkedName{rest, false};
}

}  // namespace rescase

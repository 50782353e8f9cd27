/*
 * Makes the name an entry waits under between a rename's two steps, and parses it back; both sides
 * share the prefix and the digit count, so reading names left on disk depends on them.
 */
#include "rename/temporary_name.h"

#include "rename/file_system.h"
#include "rename/lower_case.h"

namespace rescase {
namespace {

constexpr std::string_view kPrefix = ".rescase-";
constexpr std::size_t kHexDigits = 16;

void appendHex(std::string& text, std::uint64_t number) {
  // Leading zeros stay, so 0x2a gives fourteen zeros and then 2a; starting at shift 60 yields the
  // kHexDigits digits that parsing demands.
  for (int shift = 60; shift >= 0; shift -= 4) text += "0123456789abcdef"[(number >> shift) & 0xF];
}

bool isHex(std::string_view digits) {
  if (digits.size() != kHexDigits) return false;
  for (char c : digits)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::string Parking::path() const { return folder.empty() ? name : folder + kSeparator + name; }

Parking parkingFor(std::string_view oldName, std::uint64_t tag) {
  std::string name(kPrefix);
  appendHex(name, tag);
  // Prefix 9, tag 16 and hyphen 1 leave 229 bytes for the old name; one of 230 gets a folder.
  if (name.size() + 1 + oldName.size() <= kTemporaryNameLimit) return {{}, name.append("-").append(oldName)};
  return {std::move(name), std::string(oldName)};
}

std::optional<ParkedName> parseDottedName(std::string_view name) {
  if (!name.starts_with(kPrefix)) return std::nullopt;
  std::string_view rest = name.substr(kPrefix.size());
  if (rest.size() < kHexDigits || !isHex(rest.substr(0, kHexDigits))) return std::nullopt;
  if (rest.size() == kHexDigits) return ParkedName{ParkedName::Form::Folder, {}};
  if (rest[kHexDigits] != '-') return std::nullopt;
  rest.remove_prefix(kHexDigits + 1);
  if (rest.empty() || !isValidUtf8(rest) || !hasCapitals(rest)) return std::nullopt;
  return ParkedName{ParkedName::Form::Named, rest};
}

}  // namespace rescase

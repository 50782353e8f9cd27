#pragma once
// Text compared as the Android build's Java code compares it without regard
// to case (String.regionMatches(true, ...), equalsIgnoreCase): character by
// character, two characters matching when their upper-case forms match or
// the lower-case forms of those do. Beyond A-Z that lets four characters
// match ASCII letters: dotless i and capital I with dot above match "i",
// long s matches "s" and the Kelvin sign "k". The build compares so where it
// takes extensions and where it reads its ignore list.

#include <string_view>

namespace rescase {

// Both texts in UTF-8; a byte that is no UTF-8 matches only itself.
bool javaEqualsIgnoringCase(std::string_view text, std::string_view other);
bool javaStartsWithIgnoringCase(std::string_view text, std::string_view prefix);
bool javaEndsWithIgnoringCase(std::string_view text, std::string_view suffix);

}  // namespace rescase

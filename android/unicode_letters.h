#pragma once
// Letters as the Android build's Java code tells them (Character.isLetter on
// one UTF-16 code unit): the qualifiers' loose language test takes any.

namespace rescase {

// Whether the code unit is a letter of the Basic Multilingual Plane; the
// halves of a surrogate pair never are.
bool isLetter(char16_t unit);

}  // namespace rescase

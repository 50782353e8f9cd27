#pragma once
// How the Android build reads the qualifiers of a resource folder's name
// (drawable-en-rUS-hdpi): split on every "-", empty parts kept; 23 slots in a
// fixed order, each part taken by the first slot from the last one taken on
// that accepts it, so that parts out of order or repeated fit none; every
// part matched in lower case, and the part after a language tried first as
// its region. Any qualifier goes with any type.

#include <optional>
#include <string>
#include <string_view>

namespace rescase {

// `qualifiers` is the folder's name after its type and the "-" that follows
// it. The part where the build stops, or none when it places every part.
std::optional<std::string_view> firstUnplacedQualifier(std::string_view qualifiers);

// The qualifiers as the build's merge prints them back once it has placed
// them, where two folders that are one configuration have one text: each
// value in its one spelling (case, leading zeros, "480dpi" as "xxhdpi",
// "b+en+US" as "en-rUS", codes that print as nothing left out), and the
// version raised to the highest that a qualifier implies ("hdpi" implies
// v4, "night" v8, "sw600dp" v13). Empty for none; no text when a part is
// unplaced.
std::optional<std::string> normalisedQualifiers(std::string_view qualifiers);

}  // namespace rescase

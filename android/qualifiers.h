#pragma once
// How the Android build reads the qualifiers of a resource folder's name
// (drawable-en-rUS-hdpi): split on every "-", empty parts kept; 23 slots in a
// fixed order, each part taken by the first slot from the last one taken on
// that accepts it, so that parts out of order or repeated fit none; every
// part matched in lower case, and the part after a language tried first as
// its region. Any qualifier goes with any type.

#include <optional>
#include <string_view>

namespace rescase {

// `qualifiers` is the folder's name after its type and the "-" that follows
// it. The part where the build stops, or none when it places every part.
std::optional<std::string_view> firstUnplacedQualifier(std::string_view qualifiers);

}  // namespace rescase

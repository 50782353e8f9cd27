#pragma once
// The maker's link (Label9) in each of its states, as both windows show it:
// clBlue at rest; under the mouse clRed, underlined, with the hand cursor.

#include <cstdint>

namespace rescase::ui {

enum class LinkState { AtRest, UnderMouse };

// Arrow: no cursor of the link's own, so the window's arrow shows.
enum class LinkCursor { Arrow, PointingHand };

struct LinkLook {
  std::uint8_t red, green, blue;  // the text's colour
  bool underline;                 // the only font style the link ever has
  LinkCursor cursor;
};

inline constexpr LinkLook kLinkLooks[] = {
    /* AtRest */ {0, 0, 255, false, LinkCursor::Arrow},
    /* UnderMouse */ {255, 0, 0, true, LinkCursor::PointingHand},
};

constexpr const LinkLook& linkLook(LinkState state) { return kLinkLooks[static_cast<int>(state)]; }

}  // namespace rescase::ui

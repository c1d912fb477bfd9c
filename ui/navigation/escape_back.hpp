#pragma once

namespace tamberlo {

class PosNavigator;

// Esc, on the desktop, is the way back out of what lies on top: a dialog or
// sheet that a tap outside dismisses closes as that tap would, and a page
// with a back arrow goes back as its arrow does, through the route's
// guards either way. True when it left something.
bool leaveTopRouteOnEscape(PosNavigator& navigator);

}  // namespace tamberlo

#pragma once

#include "platform/state/state_holder.hpp"

namespace tamberlo {

// Whether the platform asks for no animation (animations off or accessible
// navigation on). This desktop reports neither, so it stays false unless a
// test or a future platform hook sets it.
StateHolder<bool>& platformReducedMotion();

}  // namespace tamberlo

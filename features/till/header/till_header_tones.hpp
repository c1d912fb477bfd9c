#pragma once

#include <cstdint>

namespace tamberlo {

// The status tones of the till's header tools, as ARGB.
enum class HeaderTone { amber, green, red, grey };

constexpr uint32_t headerToneArgb(HeaderTone tone) {
  switch (tone) {
    case HeaderTone::amber:
      return 0xFFB45309;  // checking, pending
    case HeaderTone::green:
      return 0xFF15803D;  // online, open
    case HeaderTone::red:
      return 0xFFB91C1C;  // not ready
    case HeaderTone::grey:
      return 0xFF6B7280;  // off, closed
  }
  return 0xFF6B7280;
}

}  // namespace tamberlo

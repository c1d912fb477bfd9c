#pragma once

#include <string>

namespace tamberlo {

// What one scanned code (or tapped product) did to the cart.
enum class ScanOutcome {
  added,           // a new line
  bumped,          // one more of a line already in the cart
  memberAttached,  // a member's phone code
  refused,         // a product of the catalogue the signed-in staff may not sell
  unknown,         // neither a product nor a member
};

struct ScanResult {
  ScanOutcome outcome = ScanOutcome::unknown;
  // For a refusal: the Thai reason, as the till's flash message shows it.
  std::string refusal;

  // The cart took the scan: a line was added or bumped or a member attached.
  bool tookEffect() const { return outcome != ScanOutcome::refused && outcome != ScanOutcome::unknown; }
};

}  // namespace tamberlo

/*
 * Keeps one shared flag, created on the first call.
 */
#include "features/customer_display/reduced_motion.hpp"

namespace tamberlo {

StateHolder<bool>& platformReducedMotion() {
  static StateHolder<bool> reduced{false};
  return reduced;
}

}  // namespace tamberlo

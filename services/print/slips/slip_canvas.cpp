/*
 * Derives the usable print width and font sizes from the paper width.
 */
#include "services/print/slips/slip_canvas.hpp"

#include <algorithm>

namespace tamberlo {

// The inner max keeps clamp's upper bound at 200 or more, as clamp requires; 576 dots give 560.
int SlipCanvas::contentWidth() const { return std::clamp(width_ - 2 * margin(), 200, std::max(200, width_)); }

int SlipCanvas::paymentQrDots() const { return std::min(contentWidth(), wide() ? 384 : 320); }

double SlipCanvas::scaled(double base) const { return std::clamp(std::clamp(fontScale_, 0.7, 1.6) * base, 10.0, 42.0); }

}  // namespace tamberlo

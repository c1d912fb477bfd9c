/*
 * Holds the working copy of a form while its boxes are edited, in fractions of the tag's sides.
 * The constructor fills in the boxes and selects the first visible field in the form's order, or
 * none if all are hidden. nudge() turns mm into fractions and goes through change(), which writes
 * the box back.
 */
#include "features/admin/price_tags/price_tag_position_edit.hpp"

#include <algorithm>

#include "domain/models/price_tags/price_tag_free_layout.hpp"

namespace tamberlo {
namespace {

constexpr double kPriceTagMinBox = 0.04;

}  // namespace

PriceTagPositionEdit::PriceTagPositionEdit(const PriceTagFormConfig& form, double widthMm, double heightMm)
    : form_(form), widthMm_(widthMm), heightMm_(heightMm) {
  form_.freeLayout = true;
  form_.fieldBoxes = PriceTagFreeLayout::resolve(form, widthMm, heightMm);
  for (const PriceTagField field : form_.resolvedFieldOrder()) {
    if (form_.isVisible(field)) {
      selected_ = field;
      break;
    }
  }
}

double PriceTagPositionEdit::scale(double availableWidth, double widthMm, double heightMm) {
  // The tighter limit wins: in 400 px, a 50 x 30 mm tag gets min(8, 12) = 8, and a 30 x 60 mm tag
  // gets 6, which makes it 360 px high.
  return std::min(availableWidth / widthMm, kMaxTagHeightPx / heightMm);
}

PriceTagFieldBox PriceTagPositionEdit::box(PriceTagField field) const {
  const PriceTagFieldBox* found = form_.fieldBoxes.find(field);
  return found ? *found : PriceTagFieldBox{}.bounded();
}

void PriceTagPositionEdit::change(PriceTagField field, PriceTagDelta delta, bool resize) {
  PriceTagFieldBox next = box(field);
  if (resize) {
    // The upper limit is never below the lower one, as std::clamp requires: at x = 0.98 only 0.02
    // is left, so both limits become 0.04.
    next.width = std::clamp(next.width + delta.dx, kPriceTagMinBox, std::max(kPriceTagMinBox, 1 - next.x));
    next.height = std::clamp(next.height + delta.dy, kPriceTagMinBox, std::max(kPriceTagMinBox, 1 - next.y));
  } else {
    next.x += delta.dx;
    next.y += delta.dy;
  }
  PriceTagBoxes boxes = form_.fieldBoxes;
  boxes.set(field, next.bounded());
  form_.fieldBoxes = std::move(boxes);
}

void PriceTagPositionEdit::nudge(int xSign, int ySign) {
  if (!selected_) return;
  // On a tag 50 mm wide, one step is 0.1 / 50 = 0.002 of the width.
  change(*selected_, {xSign * kNudgeMm / widthMm_, ySign * kNudgeMm / heightMm_});
}

void PriceTagPositionEdit::reset() { form_.fieldBoxes = PriceTagFreeLayout::defaults(form_, widthMm_, heightMm_); }

}  // namespace tamberlo

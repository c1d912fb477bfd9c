#pragma once

#include <optional>

#include "domain/models/price_tags/price_tag_form_config.hpp"

namespace tamberlo {

// A movement in fractions of the tag's width and height.
struct PriceTagDelta {
  double dx = 0;
  double dy = 0;
};

// The position editor's working form: free layout on, a bounded box for
// each of the six fields, and the selected field. Every change goes
// through PriceTagFieldBox::bounded, so no box leaves the tag.
class PriceTagPositionEdit {
 public:
  static constexpr double kMaxTagHeightPx = 360;
  static constexpr double kNudgeMm = 0.1;

  // The width and height are the tag's before any rotation.
  PriceTagPositionEdit(const PriceTagFormConfig& form, double widthMm, double heightMm);

  // Pixels per mm of a tag shown in `availableWidth` px, never over 360 px high.
  static double scale(double availableWidth, double widthMm, double heightMm);

  const PriceTagFormConfig& form() const { return form_; }
  std::optional<PriceTagField> selected() const { return selected_; }
  void select(PriceTagField field) { selected_ = field; }
  PriceTagFieldBox box(PriceTagField field) const;

  // Moves the box, or with `resize` grows it from its top-left corner.
  void change(PriceTagField field, PriceTagDelta delta, bool resize = false);
  // Moves the selected box by 0.1 mm in the direction of the signs.
  void nudge(int xSign, int ySign);
  // Every box back to the defaults of the working form; the selection stays.
  void reset();

 private:
  PriceTagFormConfig form_;
  double widthMm_;
  double heightMm_;
  std::optional<PriceTagField> selected_;
};

}  // namespace tamberlo

#pragma once

#include "domain/models/price_tags/price_tag_form_config.hpp"

namespace tamberlo {

// One box per field for a tag of the given content size in mm (already
// swapped for a quarter-turn rotation).
struct PriceTagFreeLayout {
  // Hot-sale: fixed boxes from the sticker geometry; any other style: the
  // visible fields stacked by weight.
  static PriceTagBoxes defaults(const PriceTagFormConfig& config, double widthMm, double heightMm);
  // The defaults with every stored box, bounded, in its field's place.
  static PriceTagBoxes resolve(const PriceTagFormConfig& config, double widthMm, double heightMm);
};

}  // namespace tamberlo

#pragma once

#include <QRectF>
#include <functional>
#include <optional>
#include <string>

#include "domain/models/price_tags/price_tag_form_config.hpp"

class QPainter;

namespace tamberlo {

// What the free layout's fields show: the PDF fills it from a product, the
// editor's canvas with sample texts. Sizes and placing are the same for both.
struct PriceTagFreeTexts {
  std::string shopName;
  std::string category;
  std::string productName;
  std::string unit;
  std::string price;
  // Struck through in a strip above the price, when given.
  std::optional<std::string> originalPrice;
  // The digits under the bars; no barcode field is drawn when empty.
  std::string barcode;
  int productNameLines = 2;
  // Lines of shopName, category and unit.
  int otherLines = 1;
};

// Draws the bars of the barcode field into their box (the strip for the
// digits already taken off).
using PriceTagBarsPainter = std::function<void(QPainter&, const QRectF&)>;

// Every shown field of the form in its resolved box of `tagBox`, in field
// order (later fields over earlier ones), clipped to the tag: texts at the
// form's alignment, scaled down to fit and never up. `tagBox` may be in
// points or pixels; the type sizes follow the boxes.
void drawPriceTagFreeFields(QPainter& painter, const QRectF& tagBox, const PriceTagFormConfig& form, double widthMm,
                            double heightMm, const PriceTagFreeTexts& texts, const PriceTagBarsPainter& bars);

}  // namespace tamberlo

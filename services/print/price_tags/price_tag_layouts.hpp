#pragma once

#include <QRectF>

#include "services/print/price_tags/price_tag_content.hpp"

class QPainter;

namespace tamberlo {

// The three families of price tag, each drawn into the tag's box in
// points (inside the page margin, before any turn).

// standard, priceFocus, compact: the fields stacked in the form's order.
void drawStackedTag(QPainter& painter, const QRectF& box, const PriceTagContent& tag);
// hotSale: header, name band, then barcode and a big price side by side.
void drawHotSaleTag(QPainter& painter, const QRectF& box, const PriceTagContent& tag);
// freeLayout: every shown field in its own box, fractions of the tag.
void drawFreeTag(QPainter& painter, const QRectF& box, const PriceTagContent& tag);

}  // namespace tamberlo

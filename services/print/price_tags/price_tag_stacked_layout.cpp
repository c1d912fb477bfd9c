/*
 * Draws a price tag as a single column, in two passes. The first turns the visible fields, in the
 * form's order, into pieces that hold a height and a drawing closure. The heights are then summed,
 * and what is left of the padded box becomes the slot for the product name. The second pass draws
 * the pieces with a running top. Painting has to wait for the sum, since the name may stand above
 * fields whose heights decide its room.
 */
#include <QPainter>
#include <algorithm>
#include <memory>

#include "domain/models/common/record_text.hpp"
#include "services/print/price_tags/price_tag_layouts.hpp"

namespace tamberlo {
namespace {

constexpr double kStackedPadding = 3;
const QColor kStackedDarkGrey(97, 97, 97);
const QColor kStackedGrey(117, 117, 117);

// Filled by position in stackedSizes, so a member added or moved here must be added or moved in
// all three brace lists there.
struct StackedSizes {
  double name, price, small, barcodeText, barcodeHeight;
  int nameLines;
  double afterShop, beforeBarcode;
};

// The height test shares the first branch with the compact style, so a tag of 30 mm or less gets
// the small sizes even when its form asks for priceFocus.
StackedSizes stackedSizes(const PriceTagContent& tag) {
  if (tag.form.layout == PriceTagLayoutStyle::compact || tag.tagHeightMm <= 30) return {7.5, 13, 6, 5.5, 16, 2, 0.5, 1};
  if (tag.form.layout == PriceTagLayoutStyle::priceFocus) return {8.5, 22, 7.5, 7, 18, 3, 1, 2};
  return {10, 18, 7.5, 7, 24, 3, 1, 2};
}

// One field of the column: its height and how it is drawn at a top.
struct StackedPiece {
  // Stays 0 for a flexible piece, which keeps it out of the sum of fixed heights.
  double height = 0;
  // Null for a plain gap: the piece then moves the next top down and paints nothing.
  std::function<void(QPainter&, double top, double slot)> draw;
  bool flexible = false;
};

// Lays the text out at once, as one line without a width limit, because the height is needed
// before drawing. The closure shares that layout, so it is still alive in the second pass and
// copying the piece does not copy the text.
StackedPiece textPiece(const std::string& text, const PdfTextStyle& style, const QRectF& box, PdfAlign align,
                       bool struck = false) {
  auto paragraph = std::make_shared<PdfText>(text, style, std::nullopt, 1, align);
  return {paragraph->height(), [=](QPainter& painter, double top, double) {
            paragraph->draw(painter, box.left(), top, box.width(), struck);
          }};
}

}  // namespace

void drawStackedTag(QPainter& painter, const QRectF& tagBox, const PriceTagContent& tag) {
  const QRectF box = tagBox.adjusted(kStackedPadding, kStackedPadding, -kStackedPadding, -kStackedPadding);
  const StackedSizes sizes = stackedSizes(tag);
  const PdfAlign align = tagAlign(tag.form);
  const Product& product = tag.product;
  std::vector<StackedPiece> pieces;
  for (const PriceTagField field : tag.form.resolvedFieldOrder()) {
    if (!tag.form.isVisible(field)) continue;
    switch (field) {
      case PriceTagField::shopName:
        pieces.push_back(textPiece(tag.shopName, tagText(sizes.small, false, kStackedDarkGrey), box, align));
        pieces.push_back({sizes.afterShop, nullptr});
        break;
      case PriceTagField::category:
        if (const std::string name = trimWhitespace(product.categoryName.value_or("")); !name.empty()) {
          pieces.push_back(textPiece(name, tagText(sizes.small, false, kStackedGrey), box, align));
        }
        break;
      case PriceTagField::productName: {
        // As many whole lines as the slot holds, up to the most.
        pieces.push_back({0,
                          [=, name = product.name](QPainter& p, double top, double slot) {
                            // The division is cut to whole lines: a slot worth 1.8 lines gives 1,
                            // and one worth 5 gives sizes.nameLines.
                            const int lines =
                                std::min(sizes.nameLines, static_cast<int>(slot / (sizes.name * kTagLineHeight)));
                            // With less than one line of room the name is left out rather than
                            // drawn over the field below.
                            if (lines < 1) return;
                            PdfText(name, tagText(sizes.name, true), box.width(), lines, align)
                                .draw(p, box.left(), top, box.width());
                          },
                          true});
        break;
      }
      case PriceTagField::price:
        if (tag.form.showOriginalPrice && onOffer(product)) {
          pieces.push_back(textPiece(tagMoney(product.price, tag.form), tagText(sizes.small, false, kStackedGrey), box,
                                     align, true));
        }
        pieces.push_back(textPiece(tagMoney(sellingPrice(product), tag.form), tagText(sizes.price, true), box, align));
        break;
      case PriceTagField::unit:
        if (const std::string unit = trimWhitespace(product.unit); !unit.empty()) {
          pieces.push_back(textPiece("/ " + product.unit, tagText(sizes.small, false, kStackedDarkGrey), box, align));
        }
        break;
      case PriceTagField::barcode: {
        const std::string code = firstBarcode(product);
        // Leaves before the gap is added, so a product without a barcode loses no height to it.
        if (code.empty()) break;
        pieces.push_back({sizes.beforeBarcode, nullptr});
        auto modules = std::make_shared<std::vector<bool>>(tagBarcode(code, false));
        pieces.push_back({sizes.barcodeHeight, [=, dots = tag.dots](QPainter& p, double top, double) {
                            drawTagBars(p, QRectF(box.left(), top, box.width(), sizes.barcodeHeight), *modules, dots,
                                        align);
                          }});
        if (tag.form.showBarcodeText) {
          pieces.push_back({1, nullptr});
          pieces.push_back(textPiece(code, tagText(sizes.barcodeText, false), box, align));
        }
        break;
      }
    }
  }
  double fixed = 0;
  for (const auto& piece : pieces) fixed += piece.height;
  // The name takes what the other fields leave; without it they keep to
  // the top.
  const double slot = std::max(0.0, box.height() - fixed);
  painter.save();
  // Clips at the tag's edge, not the padded box, so fields that run over may use the padding but
  // not the neighbouring tag. Intersecting keeps a clip the caller has set.
  painter.setClipRect(tagBox, Qt::IntersectClip);
  double top = box.top();
  for (const auto& piece : pieces) {
    if (piece.draw) piece.draw(painter, top, slot);
    // The name takes its whole slot even when its text is shorter, which pushes the later fields
    // to the bottom: in a box 80 high with 50 fixed, they start 30 below the name's top.
    top += piece.flexible ? slot : piece.height;
  }
  painter.restore();
}

}  // namespace tamberlo

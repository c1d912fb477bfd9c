/*
 * Works out a box for each field of a free-layout tag, as fractions of the tag's size. resolve
 * starts from the defaults for the layout style and lays the stored boxes over them. Hot-sale
 * defaults depend on the size in millimetres, while stacked ones depend on field order and
 * visibility instead.
 */
#include "domain/models/price_tags/price_tag_free_layout.hpp"

#include "domain/models/price_tags/price_tag_hot_sale_layout.hpp"

namespace tamberlo {
namespace {

double weightOf(PriceTagField field) {
  switch (field) {
    case PriceTagField::productName:
      return 2;
    case PriceTagField::price:
    case PriceTagField::barcode:
      return 3;
    default:
      return 1;
  }
}

PriceTagBoxes hotSaleDefaults(double w, double h) {
  using L = PriceTagHotSaleLayout;
  const L geometry{w, h};
  const double m = L::kMarginMm;
  const double g = L::kGapMm;
  const double innerW = w - L::kMarginsMm;
  const double header = geometry.headerHeightMm();
  const double name = geometry.nameHeightMm();
  const double barW = geometry.barcodeWidthMm();
  const double priceW = geometry.priceWidthMm();
  // The body starts below the top margin, the header, the name band and the gap after each of
  // them.
  const double bodyTop = m + header + name + 2 * g;

  PriceTagBoxes boxes;
  // Offset and width split the inner width .38 to .62, so the right edge lands on the margin: on a
  // 40 mm tag, about .389 + .575 = .964.
  boxes.set(PriceTagField::shopName,
            PriceTagFieldBox{(.38 * innerW + m) / w, m / h, .62 * innerW / w, header / h}.bounded());
  boxes.set(PriceTagField::productName, PriceTagFieldBox{m / w, (m + header + g) / h, innerW / w, name / h}.bounded());
  // The barcode is inset by 1 mm at each side and .7 mm at top and bottom within its column.
  boxes.set(PriceTagField::barcode,
            PriceTagFieldBox{(m + 1) / w, (bodyTop + .7) / h, (barW - 2) / w, (h - m - bodyTop - 1.4) / h}.bounded());
  boxes.set(PriceTagField::price,
            PriceTagFieldBox{(m + barW + g) / w, bodyTop / h, priceW / w, (h - m - bodyTop) / h}.bounded());
  boxes.set(PriceTagField::category, PriceTagFieldBox{.05, .3, .4, .1});
  boxes.set(PriceTagField::unit, PriceTagFieldBox{.65, .85, .25, .08});
  return boxes;
}

// Visible fields share the band from .04 to .96 by weight; a hidden field
// gets a .1-high box where it stands without taking space.
PriceTagBoxes stackedDefaults(const PriceTagFormConfig& config) {
  const auto order = config.resolvedFieldOrder();
  double total = 0;
  for (PriceTagField f : order) {
    if (config.isVisible(f)) total += weightOf(f);
  }
  PriceTagBoxes boxes;
  double y = .04;
  for (PriceTagField f : order) {
    const bool visible = config.isVisible(f);
    // With the default form the visible weights total 10, so price gets 3 * .92 / 10 = .276 and
    // the shop name .092. A hidden barcode standing last starts at .96, and bounded moves it up to
    // .9 so that its .1 height fits.
    const double height = visible && total > 0 ? weightOf(f) * .92 / total : .1;
    boxes.set(f, PriceTagFieldBox{.04, y, .92, height}.bounded());
    if (visible) y += height;
  }
  return boxes;
}

}  // namespace

PriceTagBoxes PriceTagFreeLayout::defaults(const PriceTagFormConfig& config, double widthMm, double heightMm) {
  if (config.layout == PriceTagLayoutStyle::hotSale) return hotSaleDefaults(widthMm, heightMm);
  return stackedDefaults(config);
}

PriceTagBoxes PriceTagFreeLayout::resolve(const PriceTagFormConfig& config, double widthMm, double heightMm) {
  PriceTagBoxes boxes = defaults(config, widthMm, heightMm);
  // The defaults already hold every field, so set replaces boxes in place and the result keeps six
  // entries in default order.
  for (const auto& [field, box] : config.fieldBoxes.entries) boxes.set(field, box.bounded());
  return boxes;
}

}  // namespace tamberlo

#pragma once

namespace tamberlo {

// Millimetre geometry of the hot-sale tag, which fills pre-printed
// "HOT SALE" stickers: a header band whose left part stays free for the
// sticker's mark, a name band, then barcode and price side by side.
struct PriceTagHotSaleLayout {
  static constexpr double kMarginMm = 1.435;
  static constexpr double kMarginsMm = 2 * kMarginMm;
  static constexpr double kGapMm = .635;

  double widthMm = 0;
  double heightMm = 0;

  double reservedHeaderWidthMm() const { return (widthMm - kMarginsMm) * .38 - kGapMm; }
  double headerHeightMm() const { return (heightMm - kMarginsMm) * .15; }
  double nameHeightMm() const { return (heightMm - kMarginsMm) * .14; }
  double barcodeWidthMm() const { return (widthMm - kMarginsMm - kGapMm) * .55; }
  double priceWidthMm() const { return (widthMm - kMarginsMm - kGapMm) * .45; }
};

}  // namespace tamberlo

#pragma once

#include <string_view>
#include <vector>

class QPainter;
class QRectF;

namespace tamberlo {

enum class BarcodeSymbology { code128, ean13, ean8 };

// EAN-13 for 13 digits, EAN-8 for 8 digits, otherwise Code 128: how the
// hot-sale and free price tags choose by the text alone.
BarcodeSymbology retailSymbology(std::string_view data);

// The modules of a one-row symbol from zint, true for a bar; Code 128
// chooses its code sets A, B and C itself. Throws InvalidArgumentError when
// the data does not fit the symbology (an EAN with a wrong check digit).
std::vector<bool> barcodeModules(BarcodeSymbology symbology, std::string_view data);

// The bars as filled rectangles across the box, each run of modules one
// rectangle: sharp edges at any resolution a page is rasterised at. Each
// bar is narrowed by `inset` on both sides, for a rasteriser that inks every
// dot a bar touches by a hair.
void drawBars(QPainter& painter, const QRectF& box, const std::vector<bool>& modules, double inset = 0);

}  // namespace tamberlo

#pragma once

#include <QRectF>
#include <cstddef>
#include <vector>

#include "services/print/pdf/pdf_text.hpp"

class QPainter;

namespace tamberlo {

// The printer's dot grid as the tag's painter sees it: the size of a dot
// and the page margin the painter's origin sits behind, both in points.
struct TagDotGrid {
  double dotPoints = 72.0 / 203;
  double marginPoints = 0;
};

// A label printer scans a barcode only while every module is at least two
// whole dots of its head; a fraction smears bars and spaces unevenly.
inline constexpr int kScannableDotsPerModule = 2;

// The width in points the symbol needs at two dots a module, with one dot
// spare for putting its edges on the printer's dot grid.
double scannableBarsWidth(std::size_t modules, const TagDotGrid& grid);

// The first edge of the dot grid at or after `offset`, both in points.
double onTagDotGrid(double offset, const TagDotGrid& grid);

// Where the bars go inside `box`: every module a whole number of printer
// dots (as many as fit, at least one), one dot spare, placed across the
// box after `align`. A box narrower than one dot a module is given back
// whole, the bars stretched across it being the best that fits there.
QRectF tagBarsBox(const QRectF& box, std::size_t modules, const TagDotGrid& grid, PdfAlign align = PdfAlign::center);

// A free-layout field box too narrow for two dots a module, widened about
// its centre as far as the tag allows; a wide enough box as it is.
QRectF freeTagBarsBox(const QRectF& box, const QRectF& tagBox, std::size_t modules, const TagDotGrid& grid);

// The bars in their `tagBarsBox`, moved onto the page's dot grid.
void drawTagBars(QPainter& painter, const QRectF& box, const std::vector<bool>& modules, const TagDotGrid& grid,
                 PdfAlign align = PdfAlign::center);

}  // namespace tamberlo

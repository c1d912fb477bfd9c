#pragma once

#include <QRectF>
#include <QSizeF>
#include <cstddef>
#include <vector>

#include "domain/models/price_tags/price_tag_form_config.hpp"
#include "services/print/pdf/pdf_text.hpp"

class QPainter;

namespace tamberlo {

// The printer's dot grid as the tag's painter sees it: the size of a dot
// along the tag's width, in points. The grid starts at the corner of the
// painter's device, the page's or the widget's.
struct TagDotGrid {
  double dotPoints = 72.0 / 203;
};

// The grid of a page of whole points as the label printers rasterise it at
// `dpi` (pdfPageDots): a dot is the page's side over its dots, along the
// page's width for an upright or half-turned tag, along its height for one
// turned a quarter.
TagDotGrid tagDotGrid(QSizeF pagePoints, int dpi, PriceTagRotation rotation);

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

// The bars in their `tagBarsBox`, moved onto the page's dot grid along the
// page axis the tag's width runs on, whichever way the tag is turned.
void drawTagBars(QPainter& painter, const QRectF& box, const std::vector<bool>& modules, const TagDotGrid& grid,
                 PdfAlign align = PdfAlign::center);

}  // namespace tamberlo

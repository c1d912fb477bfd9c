#pragma once

#include <QImage>
#include <QSizeF>
#include <cstdint>
#include <string>
#include <vector>

namespace tamberlo::testing {

// The written bytes read back by poppler-utils, as an outside reader sees
// them.
struct PdfInfo {
  int pages = 0;
  // The first page's size in points.
  QSizeF pageSize;
};

PdfInfo pdfInfo(const std::vector<std::uint8_t>& pdf);
// Every page's size in points, in order.
std::vector<QSizeF> pdfPageSizes(const std::vector<std::uint8_t>& pdf);
// The text of one page (1-based), or of all pages for page 0, in the
// order it was drawn.
std::string pdfText(const std::vector<std::uint8_t>& pdf, int page = 0);
// The names of the embedded fonts, subset prefixes removed.
std::vector<std::string> pdfFonts(const std::vector<std::uint8_t>& pdf);
// One page (1-based) rendered at `dpi`.
QImage pdfPage(const std::vector<std::uint8_t>& pdf, int page, int dpi);
// How many pictures the pages draw.
int pdfImageCount(const std::vector<std::uint8_t>& pdf);

// The share of pixels whose grey differs by more than a quarter from the
// golden picture at `goldenPath` (under the source tree); 1 when the sizes
// differ or there is none. With TAMBERLO_UPDATE_GOLDEN set the picture is
// written anew first, on purpose.
double goldenDifference(const QImage& picture, const QString& goldenPath);
// Keeps a picture for review in <build>/screenshots/.
void saveReviewShot(const QImage& picture, const QString& name);
void saveReviewPdf(const std::vector<std::uint8_t>& pdf, const QString& name);

// Thai text as both a PDF's text map and the source can agree on: tone
// marks and maitaikhu dropped (the map loses those stacked over an upper
// vowel), sara am as nikhahit and sara aa, and white space removed.
std::string comparableThai(const std::string& text);
// How often `needle` occurs in `text`, both made comparable.
int occurrences(const std::string& text, const std::string& needle);

}  // namespace tamberlo::testing

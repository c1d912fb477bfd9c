#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace tamberlo {

// The dots a page of `points` is rasterised at: the whole number nearest to
// dpi ÷ 72 a point along each side, so that a dot on the page is that side
// over its dots, a little off 72 ÷ dpi points.
inline QSize pdfPageDots(QSizeF points, int dpi) {
  return {static_cast<int>(std::lround(points.width() * dpi / 72.0)),
          static_cast<int>(std::lround(points.height() * dpi / 72.0))};
}

// One PDF opened for rendering. Used from one worker thread at a time.
class PdfPageDocument {
 public:
  virtual ~PdfPageDocument() = default;
  virtual int pageCount() const = 0;
  // The whole page at the resolution it was opened with (pdfPageDots), as
  // QImage::Format_RGBA8888 with straight alpha: transparent where nothing
  // is drawn, which reads as paper.
  virtual QImage render(int page) = 0;
};

// The platform's PDF rasteriser. open() runs on a worker thread and may be
// called from several at once; it fails for bytes that are not a PDF.
class PdfPageSource {
 public:
  virtual ~PdfPageSource() = default;
  virtual std::unique_ptr<PdfPageDocument> open(const std::vector<std::uint8_t>& pdf, int dpi) const = 0;
};

}  // namespace tamberlo

#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <vector>

namespace tamberlo {

// One PDF opened for rendering. Used from one worker thread at a time.
class PdfPageDocument {
 public:
  virtual ~PdfPageDocument() = default;
  virtual int pageCount() const = 0;
  // The whole page at the resolution it was opened with, as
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

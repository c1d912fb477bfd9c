#include "services/print/stickers/qt_pdf_page_source.hpp"

#include <QBuffer>
#include <QPdfDocument>

#include "core/shell_errors.hpp"
#include "services/print/stickers/sticker_raster.hpp"

namespace tamberlo {
namespace {

class QtPdfPages : public PdfPageDocument {
 public:
  QtPdfPages(const std::vector<std::uint8_t>& pdf, int dpi) : dpi_(dpi) {
    buffer_.setData(QByteArray(reinterpret_cast<const char*>(pdf.data()), static_cast<qsizetype>(pdf.size())));
    buffer_.open(QIODevice::ReadOnly);
    document_.load(&buffer_);
    if (document_.status() != QPdfDocument::Status::Ready || document_.pageCount() < 0) {
      throw StateError("เปิดไฟล์ PDF ของป้ายไม่ได้");
    }
    // Later pages render on other worker threads; neither object takes
    // events, so they belong to none.
    document_.moveToThread(nullptr);
    buffer_.moveToThread(nullptr);
  }

  int pageCount() const override { return document_.pageCount(); }

  QImage render(int page) override {
    const QSize dots = pdfPageDots(document_.pagePointSize(page), dpi_);
    // A page that could never become a label is not drawn at all.
    if (dots.width() < 1 || dots.height() < 1 ||
        static_cast<long long>(dots.width()) * dots.height() > StickerRaster::kMaxDots) {
      throw InvalidArgumentError("ขนาดภาพป้ายไม่ถูกต้อง");
    }
    return document_.render(page, dots).convertToFormat(QImage::Format_RGBA8888);
  }

 private:
  int dpi_;
  QBuffer buffer_;
  QPdfDocument document_;
};

}  // namespace

std::unique_ptr<PdfPageDocument> QtPdfPageSource::open(const std::vector<std::uint8_t>& pdf, int dpi) const {
  return std::make_unique<QtPdfPages>(pdf, dpi);
}

}  // namespace tamberlo

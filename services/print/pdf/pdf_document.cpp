/*
 * Writes one PDF into memory through Qt's PDF writer, with the painter scaled so that callers work
 * in points. Construction opens the first page, and finishing ends the painter and gives up the
 * writer, so all drawing and page starts must come before it.
 */
#include "services/print/pdf/pdf_document.hpp"

#include <QPageLayout>

#include "core/shell_errors.hpp"

namespace tamberlo {
namespace {

constexpr int kPdfDotsPerInch = 1200;

// 1200 / 72 is about 16.67 dots to the point.
void scaleToPoints(QPainter& painter) { painter.scale(kPdfDotsPerInch / 72.0, kPdfDotsPerInch / 72.0); }

}  // namespace

QPageSize exactPageSize(double widthMm, double heightMm) {
  return QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

PdfDocument::PdfDocument(const QPageSize& pageSize, const QMarginsF& marginsPt) : buffer_(&bytes_) {
  buffer_.open(QIODevice::WriteOnly);
  writer_ = std::make_unique<QPdfWriter>(&buffer_);
  writer_->setCreator("tamberlo");
  writer_->setResolution(kPdfDotsPerInch);
  const QPageLayout layout(pageSize, QPageLayout::Portrait, marginsPt, QPageLayout::Point, QMarginsF());
  if (!writer_->setPageLayout(layout)) throw StateError("ตั้งขนาดหน้า PDF ไม่ได้");
  contentSize_ = layout.paintRect(QPageLayout::Point).size();
  if (!painter_.begin(writer_.get())) throw StateError("เริ่มเขียน PDF ไม่ได้");
  painter_.setRenderHint(QPainter::Antialiasing);
  // Must follow begin(), which resets the painter's transform.
  scaleToPoints(painter_);
}

PdfDocument::~PdfDocument() {
  // Covers a document dropped before it was finished.
  if (painter_.isActive()) painter_.end();
}

void PdfDocument::newPage() {
  writer_->newPage();
  ++pages_;
}

std::vector<std::uint8_t> PdfDocument::finish() {
  if (!painter_.end()) throw StateError("เขียน PDF ไม่สำเร็จ");
  // The writer points at the buffer, so it goes first.
  writer_.reset();
  buffer_.close();
  return {bytes_.begin(), bytes_.end()};
}

}  // namespace tamberlo

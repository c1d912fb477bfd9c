#pragma once

#include <QBuffer>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSizeF>
#include <cstdint>
#include <memory>
#include <vector>

namespace tamberlo {

// Points per millimetre: 72 ÷ 25.4.
inline constexpr double kPointsPerMm = 72.0 / 25.4;

// A page size of exactly this many millimetres: Qt's fuzzy match would snap
// a label to a standard paper size, which the label printers then refuse.
QPageSize exactPageSize(double widthMm, double heightMm);

// One PDF written in memory. The painter draws in points from the top left
// of the area inside the margins; the writer works at 1200 dots per inch, so
// fractional sizes are kept. Any thread may own one.
class PdfDocument {
 public:
  PdfDocument(const QPageSize& pageSize, const QMarginsF& marginsPt);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  QPainter& painter() { return painter_; }
  // The area inside the margins, in points.
  QSizeF contentSize() const { return contentSize_; }
  int pageCount() const { return pages_; }
  // Every page but the first starts here.
  void newPage();
  // The finished bytes; StateError when the writer failed.
  std::vector<std::uint8_t> finish();

 private:
  QByteArray bytes_;
  QBuffer buffer_;
  std::unique_ptr<QPdfWriter> writer_;
  QPainter painter_;
  QSizeF contentSize_;
  int pages_ = 1;
};

}  // namespace tamberlo

#pragma once
// Price-tag-like PDFs drawn in the test: Thai text and bars on label-sized
// pages, as the label printers receive them.
#include <QBuffer>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/async/manual_scheduler.hpp"
#include "services/print/pdf/pdf_page_sequence.hpp"
#include "services/print/stickers/qt_pdf_page_source.hpp"
#include "services/print/stickers/sticker_raster.hpp"

namespace tamberlo::testing {

inline std::vector<std::uint8_t> labelPdf(int pages, double widthMm = 50, double heightMm = 30) {
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&out);
    writer.setPageSize(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    QPainter painter(&writer);
    const double dotsPerMm = 300 / 25.4;
    for (int page = 0; page < pages; ++page) {
      if (page > 0) writer.newPage();
      QFont font("Noto Sans Thai");
      font.setPixelSize(static_cast<int>(5 * dotsPerMm));
      painter.setFont(font);
      painter.setPen(Qt::black);
      painter.drawText(QPointF(2 * dotsPerMm, 7 * dotsPerMm), QString::fromUtf8("ป้ายราคา %1 บาท").arg(19 + page));
      // Bars of a barcode, a different pattern on every page.
      for (int bar = 0; bar < 30; ++bar) {
        const double widthDots = ((bar + page) % 3 + 1) * 0.3 * dotsPerMm;
        painter.fillRect(QRectF((2 + bar * 1.4) * dotsPerMm, 12 * dotsPerMm, widthDots, 12 * dotsPerMm), Qt::black);
      }
      // Grey that the threshold keeps as ink, and a pale one it drops.
      painter.fillRect(QRectF(2 * dotsPerMm, 26 * dotsPerMm, 10 * dotsPerMm, 2 * dotsPerMm), QColor(128, 128, 128));
      painter.fillRect(QRectF(14 * dotsPerMm, 26 * dotsPerMm, 10 * dotsPerMm, 2 * dotsPerMm), QColor(200, 200, 200));
    }
  }
  return {bytes.begin(), bytes.end()};
}

inline StickerRaster rasterOfPdfPage(const QImage& page) {
  return StickerRaster::fromRgba(page.width(), page.height(),
                                 std::span(page.constBits(), static_cast<size_t>(page.sizeInBytes())));
}

// Every page through Qt Pdf at `dpi`, as the label printers see them; empty
// when the rasteriser failed or took too long.
inline std::vector<StickerRaster> renderedLabelPages(ManualScheduler& loop, const std::vector<std::uint8_t>& pdf,
                                                     int dpi) {
  PdfPageSequence<StickerRaster> pages(loop, std::make_shared<QtPdfPageSource>(), pdf, dpi, rasterOfPdfPage);
  std::vector<StickerRaster> out;
  while (true) {
    auto next = pages.next();
    if (!loop.runUntil([&] { return next.isDone(); }) || next.hasError()) return {};
    const auto page = next.get();
    if (!page) return out;
    out.push_back(*page);
  }
}

}  // namespace tamberlo::testing

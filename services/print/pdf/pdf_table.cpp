/*
 * Turns table rows into measured blocks that are drawn later. The constructor settles the column
 * widths once, and header and body rows both go through rowOf, so their edges line up. A row is as
 * high as its tallest wrapped cell plus the padding above and below.
 */
#include "services/print/pdf/pdf_table.hpp"

#include <QPainter>
#include <algorithm>
#include <memory>

namespace tamberlo {

PdfTable::PdfTable(std::vector<PdfTableColumn> columns, PdfTableStyle style, double width)
    : columns_(std::move(columns)), style_(style) {
  double fixed = 0;
  double flex = 0;
  for (const auto& column : columns_) {
    fixed += column.fixedWidth;
    flex += column.flex;
  }
  // For a width of 500, a fixed column of 100 and flex factors 1 and 3, the free 400 is shared as
  // 100 and 300. Fixed columns wider than the table leave 0 to share.
  const double free = std::max(0.0, width - fixed);
  for (const auto& column : columns_) {
    widths_.push_back(column.fixedWidth > 0 ? column.fixedWidth : flex > 0 ? free * column.flex / flex : 0);
  }
}

PdfBlock PdfTable::headerRow() const {
  std::vector<std::string> headers;
  headers.reserve(columns_.size());
  for (const auto& column : columns_) headers.push_back(column.header);
  return rowOf(headers, true);
}

PdfBlock PdfTable::row(const std::vector<std::string>& cells) const { return rowOf(cells, false); }

PdfBlock PdfTable::rowOf(const std::vector<std::string>& cells, bool header) const {
  const double pad = style_.padding;
  const PdfTextStyle textStyle{header ? style_.headerSize : style_.bodySize, header, Qt::black};
  auto texts = std::make_shared<std::vector<PdfText>>();
  double tallest = 0;
  for (size_t i = 0; i < columns_.size(); ++i) {
    const PdfAlign align = header ? columns_[i].headerAlign : columns_[i].align;
    // A short row is filled up with empty texts, and cells past the last column are ignored.
    const std::string& text = i < cells.size() ? cells[i] : std::string();
    // A column narrower than its two paddings would otherwise give a negative wrap width.
    texts->emplace_back(text, textStyle, std::max(1.0, widths_[i] - 2 * pad), std::nullopt, align);
    tallest = std::max(tallest, texts->back().height());
  }
  const double height = tallest + 2 * pad;
  // The block owns its widths and style and shares the texts, so it can be drawn after the table
  // is gone.
  return {height, [widths = widths_, style = style_, texts, height, header](QPainter& painter, double top) {
            double left = 0;
            for (size_t i = 0; i < texts->size(); ++i) {
              const QRectF cell(left, top, widths[i], height);
              if (header && style.headerFill) painter.fillRect(cell, *style.headerFill);
              (*texts)[i].draw(painter, left + style.padding, top + style.padding, widths[i] - 2 * style.padding);
              painter.save();
              painter.setPen(QPen(Qt::black, style.ruleWidth));
              painter.setBrush(Qt::NoBrush);
              painter.drawRect(cell);
              painter.restore();
              left += widths[i];
            }
          }};
}

}  // namespace tamberlo

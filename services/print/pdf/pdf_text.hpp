#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <optional>
#include <string_view>

#include "services/print/slips/slip_text.hpp"

class QPainter;

namespace tamberlo {

// Line height of document text, as a multiple of its size: room for Thai
// marks above and below.
inline constexpr double kPdfLineHeight = 1.35;

enum class PdfAlign { left, center, right };

struct PdfTextStyle {
  double size = 12;
  bool bold = false;
  QColor color = Qt::black;
  // Multiple of the size.
  double lineHeight = kPdfLineHeight;
};

// A paragraph of a PDF document in the shipped faces, sizes in points.
class PdfText {
 public:
  // Wraps within maxWidth (when given), keeps at most maxLines; "\n" starts
  // a line. Centred text centres its lines within maxWidth.
  PdfText(std::string_view text, const PdfTextStyle& style, std::optional<double> maxWidth = std::nullopt,
          std::optional<int> maxLines = std::nullopt, PdfAlign align = PdfAlign::left);

  double width() const { return text_.width(); }
  int lineCount() const { return text_.lineCount(); }
  double height() const { return text_.height(); }
  // Draws with its top at `top`, placed across [left, left + boxWidth) by
  // its alignment; `struck` draws a line through the middle of a line.
  void draw(QPainter& painter, double left, double top, double boxWidth, bool struck = false) const;
  // Scaled down (never up) to fit the box, aligned across it and centred
  // down it.
  void drawFitted(QPainter& painter, const QRectF& box, bool struck = false) const;

 private:
  double offsetIn(double boxWidth, double drawnWidth) const;
  void drawAt(QPainter& painter, QPointF topLeft, bool struck) const;

  StrutText text_;
  QColor color_;
  PdfAlign align_;
  // Centred lines are already centred within the wrap width.
  double placedWidth_;
};

}  // namespace tamberlo

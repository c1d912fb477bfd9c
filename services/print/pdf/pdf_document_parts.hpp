#pragma once

#include <QImage>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/print/pdf/pdf_page_flow.hpp"
#include "services/print/pdf/pdf_text.hpp"

class QPainter;

namespace tamberlo {

// The pieces the A4 documents share: logo, badge, boxes, label-value lines
// and the signature row.

// The logo as a picture: none for absent or empty bytes, or bytes that do
// not decode.
std::optional<QImage> pdfLogo(const std::optional<std::vector<std::uint8_t>>& bytes);
// Scaled to fit the box and centred in it.
void drawContained(QPainter& painter, const QImage& image, const QRectF& box);
// A frame of `width` with rounded corners of 4.
void drawRoundedFrame(QPainter& painter, const QRectF& box, double width);

// A copy label in a 1-pt rounded frame, bold 12, padding 10 by 4.
class PdfBadge {
 public:
  explicit PdfBadge(const std::string& label);
  double width() const { return text_.width() + 20; }
  double height() const { return text_.height() + 8; }
  void draw(QPainter& painter, double left, double top) const;

 private:
  PdfText text_;
};

// "label: " in bold 10, then the value in regular 10, on one line, with 2
// below.
class PdfLabelValue {
 public:
  PdfLabelValue(const std::string& label, const std::string& value, std::optional<double> maxWidth = std::nullopt);
  double width() const { return label_.width() + value_.width(); }
  double height() const;
  void draw(QPainter& painter, double left, double top) const;

 private:
  PdfText label_;
  PdfText value_;
};

// Two signature boxes of equal width 24 apart, each 78 high with padding 8
// and a rounded frame: the caption at 9, and at its foot the lines to sign
// and date.
PdfBlock pdfSignatureRow(const std::string& left, const std::string& right, double width, double frameWidth);

}  // namespace tamberlo

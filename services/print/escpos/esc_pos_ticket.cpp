/*
 * Draws each part of a slip on a white image of the paper's width and turns it into printer bytes.
 * Text methods lay out with StrutText, draw with room to spare and go through flushCanvas; logos,
 * rules and QR codes reach appendRaster without it. appendRaster is where pictures become bits,
 * after trimVerticalWhitespace unless told otherwise. Everything is appended to bytes_, so the
 * order of calls is the order on paper, and beginJob belongs first.
 */
#include "services/print/escpos/esc_pos_ticket.hpp"

#include <qrencode.h>

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/print/slips/slip_text.hpp"

namespace tamberlo {
namespace {

// Keeps the row count of a band within one byte; an image of 600 rows goes out as 255, 255 and 90.
constexpr int kMaxBandRows = 255;
constexpr double kLineHeight = 1.1;
constexpr double kColumnLineHeight = 1.15;
constexpr int kColumnGap = 8;

// Reads the row as QRgb, so the image must be in a 32-bit format; trimVerticalWhitespace converts
// before calling.
bool rowHasInk(const QImage& image, int y) {
  const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
  return std::any_of(line, line + image.width(), [](QRgb p) { return EscPosTicket::isInk(p); });
}

QImage whiteImage(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::white);
  return image;
}

// Marks above the first line or below the last may reach past the strut:
// the canvas gets this much room on both sides, which the trim to the ink
// takes off again, so that nothing is cut.
int headroomFor(double size) { return static_cast<int>(std::ceil(size)); }

// The limit counts only when the number of lines is capped; free-flowing text keeps its full
// height.
int bandHeight(double height, std::optional<int> maxLines, int limit) {
  const int rows = std::max(1, static_cast<int>(std::ceil(height)));
  return maxLines ? std::min(rows, limit) : rows;
}

// Drops white space at the end but keeps the indent in front: "  ab " becomes "  ab".
std::string trimTrailing(std::string_view text) {
  std::string trimmed = trimWhitespace(text);
  if (trimmed.empty()) return trimmed;
  const size_t start = std::string_view(text).find(trimmed);
  return std::string(text.substr(0, start + trimmed.size()));
}

}  // namespace

int EscPosTicket::widthDotsOf(SlipPaperSize size) { return size == SlipPaperSize::mm80 ? 576 : 384; }

double EscPosTicket::fontScaleOf(SlipFontScale scale) {
  switch (scale) {
    case SlipFontScale::small:
      return 0.85;
    case SlipFontScale::normal:
      return 1.0;
    case SlipFontScale::large:
      return 1.18;
    case SlipFontScale::xlarge:
      return 1.35;
  }
  return 1.0;
}

void EscPosTicket::appendBytes(const std::vector<std::uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void EscPosTicket::beginJob() { appendBytes({27, 64, 27, 97, 0, 27, 50}); }

// Held to 20 so that the count fits its byte; zero or less appends nothing.
void EscPosTicket::feed(int lines) {
  const int count = std::clamp(lines, 0, 20);
  if (count > 0) appendBytes({27, 100, static_cast<std::uint8_t>(count)});
}

void EscPosTicket::cut(bool cutPaper) {
  appendBytes(cutPaper ? std::vector<std::uint8_t>{29, 86, 66, 0} : std::vector<std::uint8_t>{27, 74, 12});
}

void EscPosTicket::textLine(std::string_view text, double size, SlipAlign align, std::optional<int> maxLines,
                            int weight) {
  if (isBlank(text)) return;
  const double width = contentWidth();
  const StrutText layout(text, size, weight, kLineHeight, width, maxLines, align == SlipAlign::centre);
  double x = margin();
  // Right-aligned text moves by the unused width: 100 dots of text in 560 start 460 dots past the
  // margin. Centring is left to the layout.
  if (align == SlipAlign::right) x += std::clamp(width - layout.width(), 0.0, width);
  const int headroom = headroomFor(size);
  QImage canvas = dotCanvas(widthDots(), bandHeight(layout.height(), maxLines, 800) + 2 * headroom);
  QPainter painter(&canvas);
  layout.draw(painter, QPointF(x, headroom));
  painter.end();
  flushCanvas(canvas);
}

void EscPosTicket::pairLine(std::string_view left, std::string_view right, double size, int leftWeight,
                            int rightWeight) {
  // The value is laid out first, on one line, since the label gets only the width it leaves: of
  // 560 dots, a value of 150 leaves 400 after the gap of 10.
  const StrutText value(right, size, rightWeight, kLineHeight, std::nullopt, 1);
  const double width = contentWidth();
  const double labelWidth = std::clamp(width - value.width() - 10, 48.0, width);
  const StrutText label(left, size, leftWeight, kLineHeight, labelWidth, 4);
  // The 1 only switches on the 800-row limit; the label may still run to 4 lines.
  const int height = bandHeight(std::max(label.height(), value.height()), 1, 800);
  const double valueX = std::clamp(margin() + width - value.width(), double(margin()), double(widthDots()));
  // Centres the value against a taller label: 20 rows beside 60 start 20 down.
  const double valueY = std::clamp((height - value.height()) / 2, 0.0, double(height));
  const int headroom = headroomFor(size);
  QImage canvas = dotCanvas(widthDots(), height + 2 * headroom);
  QPainter painter(&canvas);
  label.draw(painter, QPointF(margin(), headroom));
  value.draw(painter, QPointF(valueX, headroom + valueY));
  painter.end();
  flushCanvas(canvas);
}

void EscPosTicket::twoColumnText(std::string_view left, std::string_view right, int leftWeight, int rightWeight,
                                 double size, std::optional<int> maxLines) {
  if (isBlank(left) && isBlank(right)) return;
  const std::string leftText = trimTrailing(left);
  const std::string rightText = trimTrailing(right);
  const int column = std::clamp((contentWidth() - kColumnGap) / 2, 80, contentWidth());
  const StrutText first(leftText.empty() ? " " : leftText, size, leftWeight, kColumnLineHeight, column, maxLines);
  const StrutText second(rightText.empty() ? " " : rightText, size, rightWeight, kColumnLineHeight, column, maxLines);
  const int headroom = headroomFor(size);
  QImage canvas =
      dotCanvas(widthDots(), bandHeight(std::max(first.height(), second.height()), maxLines, 1200) + 2 * headroom);
  QPainter painter(&canvas);
  first.draw(painter, QPointF(margin(), headroom));
  second.draw(painter, QPointF(margin() + column + kColumnGap, headroom));
  painter.end();
  flushCanvas(canvas);
}

void EscPosTicket::separator() {
  QImage rule = whiteImage(widthDots(), 26);
  for (int y : {12, 13}) {
    for (int x = margin(); x <= widthDots() - margin() - 1; ++x) rule.setPixel(x, y, qRgb(0, 0, 0));
  }
  // The line sits in rows 12 and 13 of 26, so a pad of 12 keeps the whole strip as spacing; the
  // default of 4 would leave 10 rows.
  appendRaster(rule, 12);
}

QImage EscPosTicket::trimVerticalWhitespace(const QImage& source, int pad) {
  if (source.height() <= 2) return source;
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  int top = 0;
  while (top < image.height() && !rowHasInk(image, top)) ++top;
  // An all-white image shrinks to one white row, so the result is never empty.
  if (top == image.height()) return whiteImage(image.width(), 1);
  int bottom = image.height() - 1;
  while (bottom > top && !rowHasInk(image, bottom)) --bottom;
  if (top == 0 && bottom == image.height() - 1) return source;
  // Ink in rows 30 to 50 with a pad of 4 keeps rows 26 to 54; near an edge the pad is cut short.
  const int from = std::clamp(top - pad, 0, image.height() - 1);
  const int to = std::clamp(bottom + pad, 0, image.height() - 1);
  return image.copy(0, from, image.width(), to - from + 1);
}

void EscPosTicket::appendRaster(const QImage& source, int pad, bool preserveWhitespace) {
  const QImage trimmed = preserveWhitespace ? source : trimVerticalWhitespace(source, pad);
  // Bits go out in whole bytes, so a width such as 390 is rounded down to 384.
  const int rasterWidth = widthDots() / 8 * 8;
  if (trimmed.width() <= 0 || trimmed.height() <= 0 || rasterWidth == 0) return;
  QImage image = trimmed.convertToFormat(QImage::Format_ARGB32);
  // A narrower image is filled up with white on the right and a wider one loses its right side, so
  // the loops below can read rasterWidth pixels in each row.
  if (image.width() != rasterWidth) {
    QImage placed = whiteImage(rasterWidth, image.height());
    QPainter painter(&placed);
    painter.drawImage(0, 0, image, 0, 0, std::min(image.width(), rasterWidth), image.height());
    painter.end();
    image = placed;
  }
  const int rowBytes = rasterWidth / 8;
  for (int start = 0; start < image.height(); start += kMaxBandRows) {
    const int rows = std::min(kMaxBandRows, image.height() - start);
    // The width in bytes and then the rows, low byte first: 576 dots are sent as 72, 0.
    appendBytes({29, 118, 48, 0, static_cast<std::uint8_t>(rowBytes % 256), static_cast<std::uint8_t>(rowBytes / 256),
                 static_cast<std::uint8_t>(rows % 256), static_cast<std::uint8_t>(rows / 256)});
    for (int y = start; y < start + rows; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int byte = 0; byte < rowBytes; ++byte) {
        std::uint8_t bits = 0;
        for (int bit = 0; bit < 8; ++bit) {
          // The leftmost dot is the highest bit: ink at dots 0 and 3 of a byte gives 0x90.
          if (isInk(line[byte * 8 + bit])) bits |= static_cast<std::uint8_t>(0x80 >> bit);
        }
        bytes_.push_back(bits);
      }
    }
  }
}

void EscPosTicket::flushCanvas(const QImage& canvas) {
  // The bands apply the same threshold, so the two-tone picture of the
  // canvas is the canvas itself as far as the bits go.
  if (!canvas.isNull()) appendRaster(canvas);
}

void EscPosTicket::logoImage(const std::vector<std::uint8_t>& encoded, std::optional<int> maxWidthDots,
                             std::optional<int> maxHeightDots, bool sharp) {
  if (encoded.empty()) return;
  QImage picture;
  if (!picture.loadFromData(encoded.data(), static_cast<int>(encoded.size()))) return;
  if (picture.width() <= 0 || picture.height() <= 0) return;
  const int widthLimit =
      std::clamp(maxWidthDots.value_or(static_cast<int>(std::lround(widthDots() * 0.38))), 48, widthDots());
  const int heightLimit = std::clamp(maxHeightDots.value_or(wide() ? 72 : 56), 24, 4096);
  if (picture.width() > widthLimit || picture.height() > heightLimit) {
    // One factor for both sides keeps the proportions, and smaller pictures are not enlarged: 400
    // × 200 within 219 × 72 is scaled by 0.36 to 144 × 72.
    const double f = std::min(double(widthLimit) / picture.width(), double(heightLimit) / picture.height());
    const int w = std::clamp(static_cast<int>(std::lround(picture.width() * f)), 1, widthLimit);
    const int h = std::clamp(static_cast<int>(std::lround(picture.height() * f)), 1, heightLimit);
    picture = picture.scaled(w, h, Qt::IgnoreAspectRatio, sharp ? Qt::FastTransformation : Qt::SmoothTransformation);
  }
  // A sharp picture keeps its white rows, since for a QR code they are the quiet zone a scanner
  // needs.
  if (!sharp) picture = trimVerticalWhitespace(picture, 0);
  QImage band = whiteImage(widthDots(), picture.height());
  QPainter painter(&band);
  const int x = std::clamp(static_cast<int>(std::lround((widthDots() - picture.width()) / 2.0)), 0, widthDots());
  painter.drawImage(x, 0, picture);
  painter.end();
  appendRaster(band, 2, sharp);
}

void EscPosTicket::paymentQrImage(const std::vector<std::uint8_t>& encoded) {
  logoImage(encoded, paymentQrDots(), paymentQrDots(), true);
}

void EscPosTicket::paymentQrPayload(std::string_view text) {
  const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                        QR_ECLEVEL_M),
      &QRcode_free);
  if (!code) throw InvalidArgumentError("QR text too long: " + std::to_string(text.size()) + " bytes");
  const int n = code->width;
  // The 8 extra modules are a quiet zone of 4 on each side. Whole dots per module keep the squares
  // even: 25 modules in 330 dots give 330 / 33 = 10.
  const int s = paymentQrDots() / (n + 8);
  QImage image = whiteImage(widthDots(), (n + 8) * s);
  const int x0 = static_cast<int>(std::lround((widthDots() - (n + 8) * s) / 2.0));
  QPainter painter(&image);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      // libqrencode keeps the colour in the lowest bit; the other bits describe the module's role.
      if (code->data[i * n + j] & 1) painter.fillRect(x0 + 4 * s + j * s, 4 * s + i * s, s, s, Qt::black);
    }
  }
  painter.end();
  // Kept untrimmed, or the quiet zone above and below would be cut to the pad of 4 rows.
  appendRaster(image, 4, true);
}

}  // namespace tamberlo

/*
 * Draws a membership card and encodes it as PNG. build() checks the member's phone, waits for the
 * link that goes into the QR code, prepares the texts and the logo, and picks one of two
 * arrangements by paper width. An arrangement first measures its texts as CardText objects, then
 * derives positions from their heights and paints last, because the QR code and the text block are
 * centred against each other. Both arrangements share the helpers for text, barcode, QR code, logo
 * and frame.
 */
#include "services/print/member_cards/member_card_image.hpp"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "domain/models/members/member_barcode.hpp"
#include "services/print/code128_png.hpp"
#include "services/print/member_cards/member_card_content.hpp"
#include "services/print/member_cards/member_card_qr.hpp"
#include "services/print/slips/slip_text.hpp"
#include "services/print/text/line_break_places.hpp"

namespace tamberlo {
namespace {

constexpr double kCardLineHeight = 1.15;
constexpr int kBold = 700;
constexpr int kRegular = 400;
constexpr const char* kHint = "สแกน QR ดูแต้มคงเหลือ";
constexpr const char* kFooter = "สแกนบาร์โค้ดหรือแจ้งเบอร์โทรเพื่อสะสมแต้ม";

// A text within a width and a number of lines, cut with "…" when longer.
class CardText {
 public:
  // The font is made kSlipLayoutScale times larger and measured at that size, so the width limit
  // is enlarged to match; lineHeight_, baseline_ and width_ are kept in card dots.
  CardText(const std::string& text, double size, int weight, double width, int maxLines)
      : font_(slipFont(size * kSlipLayoutScale, weight)), lineHeight_(kCardLineHeight * size) {
    const QImage device = dotCanvas(1, 1);
    const QFontMetricsF metrics(font_, &device);
    // Splits the line height in the ratio of ascent to descent: size 20 gives a height of 23, and
    // with ascent 30 and descent 10 the baseline lies at 17.25.
    baseline_ = lineHeight_ * metrics.ascent() / (metrics.ascent() + metrics.descent());
    width *= kSlipLayoutScale;
    const QString content = QString::fromStdString(text);
    // Thai lines end between dictionary words; other text as Qt breaks it.
    if (containsThai(content)) {
      keepThaiLines(content, metrics, width, maxLines);
    } else {
      keepLines(content, metrics, width, maxLines);
    }
    for (const QString& line : lines_) width_ = std::max(width_, metrics.horizontalAdvance(line) / kSlipLayoutScale);
  }

  double height() const { return static_cast<double>(lines_.size()) * lineHeight_; }
  double width() const { return width_; }

  void draw(QPainter& painter, double x, double y) const {
    painter.save();
    painter.setFont(font_);
    painter.translate(x, y);
    // Undoes the enlargement of the font, which is why the y below is multiplied by the same
    // scale.
    painter.scale(1 / kSlipLayoutScale, 1 / kSlipLayoutScale);
    for (size_t i = 0; i < lines_.size(); ++i) {
      painter.drawText(QPointF(0, (i * lineHeight_ + baseline_) * kSlipLayoutScale), lines_[i]);
    }
    painter.restore();
  }
  void drawCentred(QPainter& painter, double canvasWidth, double y) const {
    draw(painter, (canvasWidth - width_) / 2, y);
  }

 private:
  void keepLines(const QString& content, const QFontMetricsF& metrics, double width, int maxLines) {
    const QImage device = dotCanvas(1, 1);
    QTextLayout layout(content, font_, &device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The width has to be set before Qt can say how much text the line holds.
      line.setLineWidth(width);
      if (keepLine(content, line.textStart(), line.textLength(), metrics, width, maxLines)) break;
    }
    layout.endLayout();
  }
  void keepThaiLines(const QString& content, const QFontMetricsF& metrics, double width, int maxLines) {
    const std::vector<qsizetype> starts = wrappedLineStarts(
        content, lineBreakPlaces(content), width,
        [&](qsizetype start, qsizetype end) { return metrics.horizontalAdvance(content.mid(start, end - start)); });
    for (size_t i = 0; i < starts.size(); ++i) {
      // A line ends where the next one starts, and the last at the end of the text.
      const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : content.size();
      if (keepLine(content, starts[i], end - starts[i], metrics, width, maxLines)) break;
    }
  }
  // True once the last line the card has room for is kept, cut with "…".
  bool keepLine(const QString& content, qsizetype start, qsizetype length, const QFontMetricsF& metrics, double width,
                int maxLines) {
    // The last line gets all the text that remains, not just its own share, so elidedText adds "…"
    // only when that rest is too wide. With maxLines 1 this applies to the first line already.
    if (static_cast<int>(lines_.size()) + 1 == maxLines) {
      lines_.push_back(metrics.elidedText(content.mid(start), Qt::ElideRight, width));
      return true;
    }
    lines_.push_back(content.mid(start, length));
    return false;
  }

  QFont font_;
  double lineHeight_;
  double baseline_ = 0;
  double width_ = 0;
  std::vector<QString> lines_;
};

std::optional<QImage> decoded(const std::optional<MemberCardImage::Bytes>& bytes) {
  // A missing, empty or unreadable logo gives nothing, and the card is then laid out without one.
  if (!bytes || bytes->empty()) return std::nullopt;
  QImage image;
  if (!image.loadFromData(bytes->data(), static_cast<int>(bytes->size())) || image.isNull()) return std::nullopt;
  return image;
}

QImage decodedBarcode(const std::string& code, int height, int margin, int width) {
  const auto png = code128ToPng(code, height, margin, width);
  QImage image;
  image.loadFromData(png.data(), static_cast<int>(png.size()));
  return image;
}

void drawQr(QPainter& painter, const MemberCardQr& qr, int x, int y) {
  const int s = qr.dotsPerModule();
  for (int row = 0; row < qr.modules(); ++row) {
    for (int column = 0; column < qr.modules(); ++column) {
      // Four modules stay free at the left and top, the quiet zone of a QR code: at 5 dots a
      // module, the first module starts 20 dots in.
      if (qr.dark(row, column)) painter.fillRect(x + (4 + column) * s, y + (4 + row) * s, s, s, Qt::black);
    }
  }
}

void drawLogo(QPainter& painter, const QImage& logo, int x, int y, int box) {
  // The logo keeps its proportions and sits at the top left of the box: 200 by 100 in a box of 48
  // becomes 48 by 24.
  const QImage fitted = logo.scaled(box, box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  painter.drawImage(x, y, fitted);
}

void drawFrame(QPainter& painter, QRectF rect, double radius, double stroke, QColor colour) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(colour, stroke));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(rect, radius, radius);
}

MemberCardImage::Bytes cardPngOf(const QImage& image) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  if (data.isEmpty()) throw StateError("สร้างรูปบัตรไม่สำเร็จ");
  return {data.begin(), data.end()};
}

struct CardParts {
  std::string shopName;
  std::string masked;
  std::string phone;
  std::string code;
  std::optional<QImage> logo;
};

QImage cardArrangement(const CardParts& p, const MemberCardQr& qr, int width) {
  const QImage barcode = decodedBarcode(p.code, 88, 20, 728);
  const double wide = width - 88;
  // The text column ends at x 544, 24 dots before the QR area at 568. With a logo the name starts
  // at 108 instead of 44, hence 64 less.
  const CardText shop(p.shopName, 32, kBold, 500 - (p.logo ? 64 : 0), 1);
  const CardText title("บัตรสมาชิก", 22, kRegular, wide, 1);
  const CardText masked(p.masked, 36, kBold, 500, 1);
  const CardText phone(p.phone, 28, kRegular, wide, 1);
  const CardText hint(kHint, 20, kRegular, wide, 1);
  const CardText code(p.code, 26, kRegular, wide, 1);
  const CardText footer(kFooter, 16, kRegular, wide, 1);
  const double g = std::max(shop.height(), p.logo ? 48.0 : 0.0);
  const double block = g + 6 + title.height() + 8 + masked.height() + 10 + phone.height() + 14 + hint.height();
  // Centres the text block in the 248 dots from y 90 on, the square in which the QR code is
  // centred too. Single lines without a logo add up to 196.7, so the block starts at 115.65.
  const double y0 = (248 - block) / 2 + 90;

  QImage canvas = dotCanvas(width, 540);
  QPainter painter(&canvas);
  drawFrame(painter, QRectF(QPointF(16, 16), QPointF(width - 16, 524)), 24, 3, QColor(0x88, 0x88, 0x88));
  if (p.logo) drawLogo(painter, *p.logo, 44, static_cast<int>(y0), 48);
  shop.draw(painter, p.logo ? 108 : 44, y0);
  const double titleY = y0 + g + 6;
  title.draw(painter, 44, titleY);
  const double maskedY = titleY + title.height() + 8;
  masked.draw(painter, 44, maskedY);
  const double phoneY = maskedY + masked.height() + 10;
  phone.draw(painter, 44, phoneY);
  hint.draw(painter, 44, phoneY + phone.height() + 14);
  // A code of 232 dots gets an offset of 8 and is drawn at 576, 98.
  const int offset = (248 - qr.size()) / 2;
  drawQr(painter, qr, offset + 568, offset + 90);
  painter.drawImage(64, 357, barcode);
  code.drawCentred(painter, width, 456);
  footer.drawCentred(painter, width, 498);
  painter.end();
  return canvas;
}

QImage compactArrangement(const CardParts& p, const MemberCardQr& qr, int width, double fontScale) {
  // A scale of 1.3 is drawn as 1.0, and 0.5 as 0.85.
  const double s = std::clamp(fontScale, 0.85, 1.0);
  const int q = qr.size();
  // Both sides keep 12 dots, and 8 separate text from code: at width 576 with a code of 232, text
  // may run from 12 to 324 and the code starts at 332.
  const double left = width - q - 32;
  const double wide = width - 24;
  const QImage barcode = decodedBarcode(p.code, 52, 20, width - 24);
  const CardText shop(p.shopName, 22 * s, kBold, left - (p.logo ? 40 : 0), 2);
  const CardText title("บัตรสมาชิก", 16 * s, kRegular, wide, 1);
  const CardText masked(p.masked, 22 * s, kBold, left, 2);
  const CardText phone(p.phone, 18 * s, kRegular, left, 1);
  const CardText hint(kHint, 13 * s, kRegular, left, 2);
  const CardText code(p.code, 20 * s, kRegular, wide, 1);
  const CardText footer(kFooter, 16 * s, kRegular, wide, 2);
  const double g = std::max(shop.height(), p.logo ? 32.0 : 0.0);
  const double block = g + 6 + title.height() + 8 + masked.height() + 10 + phone.height() + 14 + hint.height();
  // The taller of QR code and text block sets the height of their row, and the other is centred in
  // it.
  const double v = std::max<double>(q, block);
  const double top = g + 12 + 6 + title.height() + 8;
  // Rounded up so that fractional text heights do not cost the last row of dots. The terms must
  // match the positions painted below: 12, 52 and 6 are the 70 in codeY.
  const int height = static_cast<int>(std::ceil(top + v + 12 + 52 + 6 + code.height() + 6 + footer.height() + 12));

  QImage canvas = dotCanvas(width, height);
  QPainter painter(&canvas);
  // A stroke of 1 centred on 3.5 covers exactly the dots from 3 to 4.
  drawFrame(painter, QRectF(QPointF(3.5, 3.5), QPointF(width - 3.5, height - 3.5)), 10, 1, Qt::black);
  const double y0 = top + (v - block) / 2;
  if (p.logo) drawLogo(painter, *p.logo, 12, static_cast<int>(y0), 32);
  shop.draw(painter, p.logo ? 52 : 12, y0);
  const double titleY = y0 + g + 6;
  title.draw(painter, 12, titleY);
  const double maskedY = titleY + title.height() + 8;
  masked.draw(painter, 12, maskedY);
  const double phoneY = maskedY + masked.height() + 10;
  phone.draw(painter, 12, phoneY);
  hint.draw(painter, 12, phoneY + phone.height() + 14);
  drawQr(painter, qr, width - 12 - q, static_cast<int>(top + (v - q) / 2));
  painter.drawImage(12, static_cast<int>(top + v + 12), barcode);
  const double codeY = top + v + 70;
  code.drawCentred(painter, width, codeY);
  footer.drawCentred(painter, width, codeY + code.height() + 6);
  painter.end();
  return canvas;
}

}  // namespace

// Parameters are taken by value, since the coroutine still uses them after waiting for the link.
Future<MemberCardImage::Bytes> MemberCardImage::build(Member member, LinkSource link, std::string shopName,
                                                      Options options) {
  const std::string code = MemberBarcode::phoneCode(member.phone);
  if (code.empty()) throw StateError("กรุณาแก้ไขเบอร์โทรสมาชิกให้ถูกต้องก่อนพิมพ์บัตร");
  const Future<std::string> linked = link(member);
  const std::string portal = co_await linked;
  const bool compact = options.widthDots <= 576;
  // Whole-number arithmetic: a width of 576 passes 253 to the QR code, and 384 passes 168.
  const MemberCardQr qr(portal, compact ? options.widthDots * 44 / 100 : 248);
  const std::string shop = trimWhitespace(shopName);
  const CardParts parts{shop.empty() ? "ร้านค้า" : shop, MemberCardContent::maskedName(member.name), member.phone, code,
                        decoded(options.logoBytes)};
  co_return cardPngOf(compact ? compactArrangement(parts, qr, options.widthDots, options.fontScale)
                              : cardArrangement(parts, qr, options.widthDots));
}

}  // namespace tamberlo

/*
 * Draws one cart line from texts that are formatted once in the constructor, either as a dense row
 * or as a tile with a thumbnail. A tile may start a picture request on construction; until a
 * picture has loaded, painting shows the placeholder, and a loaded one triggers a repaint. The
 * height, the text boxes and the painting measure with the same font functions, so they have to
 * change together. A shared flag tells a late answer that the tile is gone.
 */
#include "features/till/pay/pay_line_tile.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

#include "core/format/display_money.hpp"
#include "platform/http/http_client.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {
namespace {

constexpr int kThumb = 54;
constexpr int kDenseHeight = 24;
// The least height of a tile: it leaves the 54 high thumbnail 8 above and below.
constexpr int kTileHeight = 70;
constexpr int kTilePad = 8;
constexpr int kTileNameLines = 2;
constexpr QRgb kThumbFill = 0xFFEEF1F5;

QFont tileNameFont() { return PosTextStyle{.pixelSize = 14, .weight = 600}.font(); }
QFont tileQuantityFont() { return PosTextStyle{.pixelSize = 12}.font(); }
QFont tilePriceFont() { return PosTextStyle{.pixelSize = 22, .weight = 700}.font(); }

// Two name lines above the quantity line, whatever the font's line height:
// a wrapped name (a counter service's account or reference) never runs
// into the quantity.
int tileHeight() {
  // With line heights of 20 and 17 this is 2 * 20 + 2 + 17 + 16 = 75, which wins over the minimum
  // of 70.
  const double texts = kTileNameLines * QFontMetricsF(tileNameFont()).height() + 2 +
                       QFontMetricsF(tileQuantityFont()).height() + 2 * kTilePad;
  return std::max(kTileHeight, static_cast<int>(std::ceil(texts)));
}

// The inventory placeholder: a box on light grey.
void paintPlaceholder(QPainter& painter, const QRectF& box) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(pos_colors::color(kThumbFill));
  painter.drawRoundedRect(box, 10, 10);
  painter.setPen(QPen(pos_colors::color(pos_colors::kSlate), 2));
  painter.setBrush(Qt::NoBrush);
  // The offsets below are fixed for a box of kThumb size; they do not scale with `box`.
  const QPointF o = box.topLeft();
  painter.drawRect(QRectF(o + QPointF(16, 20), QSizeF(22, 18)));
  painter.drawLine(o + QPointF(16, 26), o + QPointF(38, 26));
  painter.drawLine(o + QPointF(24, 31), o + QPointF(30, 31));
}

// At most `lines` lines of `text` in `box`, the last cut with an ellipsis.
void paintLines(QPainter& painter, const QString& text, const QRectF& box, int lines) {
  // Measures with the painter's current font, so the caller sets it first.
  const QFontMetricsF metrics(painter.font());
  QTextLayout layout(text, painter.font());
  layout.beginLayout();
  double y = box.top();
  for (int i = 0; i < lines; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The width decides where the line breaks, so it has to be set before textStart and textLength
    // are read.
    line.setLineWidth(box.width());
    const bool last = i == lines - 1;
    // The last line takes all the remaining text, not just what fits, so that elidedText has
    // something to cut and adds the ellipsis.
    const QString part = text.mid(line.textStart(), last ? -1 : line.textLength());
    // This drawText takes the baseline, hence the ascent on top of the line's upper edge.
    painter.drawText(QPointF(box.left(), y + metrics.ascent()),
                     last ? metrics.elidedText(part, Qt::ElideRight, box.width()) : part);
    y += metrics.height();
  }
  layout.endLayout();
}

}  // namespace

std::string PayLineTile::quantityText(double qty) {
  // Takes in floating point noise: 2.9999999999 becomes "3", while 1.5 goes through the money
  // format.
  if (std::abs(qty - std::round(qty)) < 1e-9) return std::to_string(static_cast<long long>(std::llround(qty)));
  return formatDisplayMoney(qty);
}

// The cart line itself is not kept, so a changed line needs a new tile. The amount is net of the
// line's discount: 3 at 25 less 5 gives 70.
PayLineTile::PayLineTile(const CartLine& line, std::optional<std::string> imageUrl, bool dense, HttpClient* images,
                         QWidget* parent)
    : QWidget(parent),
      dense_(dense),
      name_(qs(line.name)),
      quantity_(qs(dense ? "x" + quantityText(line.qty) : "จำนวน " + quantityText(line.qty))),
      amount_(qs(formatDisplayMoney(line.unitPrice * line.qty - line.discount))) {
  setObjectName("pay_line_tile");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Dense rows have no thumbnail and send no request; `images` may be null, which leaves the
  // placeholder.
  if (!dense && images && imageUrl && !imageUrl->empty()) loadThumb(*images, *imageUrl);
}

// The answer's callback holds its own reference to the flag, so it can still read it after the
// tile is destroyed.
PayLineTile::~PayLineTile() { *alive_ = false; }

QSize PayLineTile::sizeHint() const { return QSize(240, dense_ ? kDenseHeight : tileHeight()); }

PayLineTile::TextBoxes PayLineTile::textBoxes() const {
  const double priceW = QFontMetricsF(tilePriceFont()).horizontalAdvance(amount_) + 4;
  const double left = kTilePad + kThumb + 10;
  // For a tile 400 wide with a 90 wide price this is 400 - 72 - 94 - 16 = 218. The texts then end
  // at 290 and the price starts at 300.
  const double width = std::max(0.0, this->width() - left - priceW - 16);
  const double nameH = kTileNameLines * QFontMetricsF(tileNameFont()).height();
  const double quantityH = QFontMetricsF(tileQuantityFont()).height();
  // Counted from the bottom edge. At the height from tileHeight at least 2 pixels stay free below
  // the name's lines.
  return {.name = QRectF(left, kTilePad, width, nameH),
          .quantity = QRectF(left, height() - kTilePad - quantityH, width, quantityH)};
}

void PayLineTile::loadThumb(HttpClient& images, const std::string& url) {
  auto answer = images.send(HttpRequest{.url = url});
  answer
      .then([this, alive = alive_](const HttpResponse& response) {
        // The flag is tested before any member is touched, as `this` may no longer exist when the
        // answer arrives.
        if (!*alive || response.status != 200) return;
        QPixmap picture;
        if (!picture.loadFromData(reinterpret_cast<const uchar*>(response.body.data()),
                                  static_cast<uint>(response.body.size()))) {
          return;
        }
        // Scaled to cover the square: a 100 x 50 picture becomes 108 x 54, and painting cuts off
        // the excess.
        picture_ = picture.scaled(kThumb, kThumb, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        update();
      })
      .onError([](std::exception_ptr) {});
}

void PayLineTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink = pos_colors::color(pos_colors::kInk);
  const QColor slate = pos_colors::color(pos_colors::kSlate);
  const QColor brand = pos_colors::color(pos_colors::kBrand);
  if (dense_) {
    const QFont small = PosTextStyle{.pixelSize = 12}.font();
    const QFont bold = PosTextStyle{.pixelSize = 13, .weight = 700}.font();
    painter.setFont(bold);
    // The row is filled from the right: amount, quantity, then the name in what is left. Both
    // widths are measured first, each in the font it is drawn with.
    const double amountW = QFontMetricsF(bold).horizontalAdvance(amount_) + 2;
    painter.setFont(small);
    const double qtyW = QFontMetricsF(small).horizontalAdvance(quantity_) + 8;
    QRectF row = QRectF(rect()).adjusted(2, 0, -2, 0);
    painter.setPen(brand);
    painter.setFont(bold);
    painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, amount_);
    painter.setPen(slate);
    painter.setFont(small);
    painter.drawText(row.adjusted(0, 0, -amountW - 4, 0), Qt::AlignRight | Qt::AlignVCenter, quantity_);
    painter.setPen(ink);
    painter.setFont(PosTextStyle{.pixelSize = 13}.font());
    // In a row 236 wide with 52 for the amount and 28 for the quantity, the name gets 236 - 52 -
    // 28 - 8 = 148.
    const double nameW = std::max(0.0, row.width() - amountW - qtyW - 8);
    painter.drawText(QRectF(row.left(), row.top(), nameW, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(name_, Qt::ElideRight, static_cast<int>(nameW)));
    return;
  }
  painter.setPen(QPen(pos_colors::color(pos_colors::kLine), 1));
  painter.setBrush(Qt::white);
  // The half pixel inset puts the 1 pixel pen on whole pixels and keeps it inside the widget.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  const QRectF thumb(kTilePad, (height() - kThumb) / 2.0, kThumb, kThumb);
  if (picture_.isNull()) {
    paintPlaceholder(painter, thumb);
  } else {
    // The rounded clip is for the picture alone; without the restore below it would also cut off
    // the texts.
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(thumb, 10, 10);
    painter.setClipPath(clip);
    // Centres the picture on the thumbnail: one 108 wide starts 27 left of it and loses 27 on each
    // side.
    painter.drawPixmap(
        QPointF(thumb.left() + (kThumb - picture_.width()) / 2.0, thumb.top() + (kThumb - picture_.height()) / 2.0),
        picture_);
    painter.restore();
  }
  painter.setFont(tilePriceFont());
  painter.setPen(brand);
  painter.drawText(QRectF(0, 0, width() - 10, height()), Qt::AlignRight | Qt::AlignVCenter, amount_);
  const TextBoxes boxes = textBoxes();
  painter.setFont(tileNameFont());
  painter.setPen(ink);
  paintLines(painter, name_, boxes.name, kTileNameLines);
  painter.setFont(tileQuantityFont());
  painter.setPen(slate);
  painter.drawText(boxes.quantity, Qt::AlignLeft | Qt::AlignBottom, quantity_);
}

}  // namespace tamberlo

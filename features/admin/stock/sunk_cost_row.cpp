/*
 * Lays out and paints the lines of the table. Header and rows both cut their own rectangle with
 * sunkCostColumns, so the columns line up as long as the widgets are equally wide. A row settles
 * its picture in the constructor: an inline image is decoded at once, while a web address is
 * fetched and fills image_ later. Until image_ is set, paintEvent draws the fallback in its place.
 */
#include "features/admin/stock/sunk_cost_row.hpp"

#include <QPainter>
#include <algorithm>

#include "platform/http/http_client.hpp"
#include "ui/images/till_product_thumb.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {
namespace {

constexpr int kSunkCostMargin = 12;
constexpr int kSunkCostSpacing = 8;
constexpr int kSunkCostPositionWidth = 44;
constexpr int kSunkCostThumb = 40;
// Pictures are kept at three times the painted side of 40, which leaves detail for screens with
// more than one device pixel per unit.
constexpr int kSunkCostDecode = 120;

// A cell's text, wrapped at word boundaries inside its column.
void paintSunkCostCell(QPainter& painter, const QRect& cell, const QString& text, int weight, const QColor& colour,
                       Qt::Alignment align = Qt::AlignHCenter) {
  painter.setFont(PosTextStyle{.pixelSize = 14, .weight = weight}.font(painter.font()));
  painter.setPen(colour);
  painter.drawText(cell, static_cast<int>(align | Qt::AlignVCenter) | Qt::TextWordWrap, text);
}

}  // namespace

// Takes off the margins, the position column and four gaps, then splits the rest 4:2:2:2. An area
// 1000 wide leaves 900, so product gets 360 and the others 180 each. Stock takes the remainder
// rather than its own fraction, so rounding loses no pixel: 903 splits into 361, 180, 180 and 182.
SunkCostColumns sunkCostColumns(const QRect& area) {
  const QRect inner = area.adjusted(kSunkCostMargin, 0, -kSunkCostMargin, 0);
  // A very narrow widget would make this negative, so the flexible columns stop at zero width.
  const int parts = std::max(0, inner.width() - kSunkCostPositionWidth - 4 * kSunkCostSpacing);
  const int product = parts * 4 / 10;
  const int date = parts * 2 / 10;
  const int value = parts * 2 / 10;
  const int stock = parts - product - date - value;
  SunkCostColumns columns;
  int x = inner.left();
  // Each call moves x past the cell and its gap, so the calls below must stay in left-to-right
  // order.
  auto next = [&](int width) {
    const QRect cell(x, inner.top(), width, inner.height());
    x += width + kSunkCostSpacing;
    return cell;
  };
  columns.position = next(kSunkCostPositionWidth);
  columns.product = next(product);
  columns.date = next(date);
  columns.value = next(value);
  columns.stock = next(stock);
  return columns;
}

SunkCostHeader::SunkCostHeader(SunkCostCells cells, QWidget* parent) : QWidget(parent), cells_(std::move(cells)) {}

void SunkCostHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0xF7, 0xF9, 0xFC));
  painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(0xDC, 0xE2, 0xEB));
  // Only the height shrinks, to keep the text off the divider; the column widths must stay those
  // of the rows.
  const SunkCostColumns columns = sunkCostColumns(rect().adjusted(0, 0, 0, -1));
  const QColor ink = pos_colors::color(pos_colors::kInk);
  paintSunkCostCell(painter, columns.position, cells_.position, 700, ink);
  paintSunkCostCell(painter, columns.product, cells_.product, 700, ink, Qt::AlignLeft);
  paintSunkCostCell(painter, columns.date, cells_.date, 700, ink);
  paintSunkCostCell(painter, columns.value, cells_.value, 700, ink);
  paintSunkCostCell(painter, columns.stock, cells_.stock, 700, ink);
}

SunkCostRowView::SunkCostRowView(SunkCostCells cells, QColor stockColor, const std::optional<std::string>& imageUrl,
                                 HttpClient* pictures, QWidget* parent)
    : QWidget(parent), cells_(std::move(cells)), stockColor_(stockColor) {
  if (!imageUrl || imageUrl->empty()) return;
  const QString address = qs(*imageUrl);
  if (address.startsWith("data:")) {
    if (auto image = TillProductThumb::decoded(address, QSize(kSunkCostDecode, kSunkCostDecode))) image_ = *image;
    // Returns even when decoding gave nothing, so an inline image is never sent as a web request.
    return;
  }
  if (pictures != nullptr) fetch(*imageUrl, *pictures);
}

void SunkCostRowView::fetch(const std::string& url, HttpClient& pictures) {
  pictures.send(HttpRequest{.url = url})
      .then([this, alive = std::weak_ptr<bool>(alive_)](const HttpResponse& response) {
        if (alive.expired() || response.status != 200) return;
        QImage image;
        if (!image.loadFromData(reinterpret_cast<const uchar*>(response.body.data()),
                                static_cast<int>(response.body.size()))) {
          // Bytes that are no readable image leave image_ null and the fallback in place.
          return;
        }
        image_ =
            image.scaled(kSunkCostDecode, kSunkCostDecode, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        update();
      })
      .onError([](std::exception_ptr) {});
}

void SunkCostRowView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const SunkCostColumns columns = sunkCostColumns(rect());
  const QColor ink = pos_colors::color(pos_colors::kInk);
  paintSunkCostCell(painter, columns.position, cells_.position, 400, ink);

  const QRect thumb(columns.product.left(), (height() - kSunkCostThumb) / 2, kSunkCostThumb, kSunkCostThumb);
  if (image_.isNull()) {
    paintProductImageFallback(painter, QRectF(thumb), QString());
  } else {
    // Cropped to the square from the middle.
    const int side = std::min(image_.width(), image_.height());
    painter.drawImage(thumb, image_, QRect((image_.width() - side) / 2, (image_.height() - side) / 2, side, side));
  }
  const QRect name = columns.product.adjusted(kSunkCostThumb + kSunkCostSpacing, 0, 0, 0);
  const QFont nameFont = PosTextStyle{.pixelSize = 14, .weight = 600}.font(painter.font());
  painter.setFont(nameFont);
  painter.setPen(ink);
  // The name is limited to two lines, and their actual number sets the starting y, so one line
  // sits in the middle of the row just as two do.
  const QStringList lines = elidedLines(cells_.product, nameFont, name.width(), 2).lines;
  const int lineHeight = QFontMetrics(nameFont).lineSpacing();
  int y = (height() - lineHeight * static_cast<int>(lines.size())) / 2;
  for (const QString& line : lines) {
    painter.drawText(QRect(name.left(), y, name.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += lineHeight;
  }

  paintSunkCostCell(painter, columns.date, cells_.date, 400, ink);
  paintSunkCostCell(painter, columns.value, cells_.value, 400, ink);
  paintSunkCostCell(painter, columns.stock, cells_.stock, 600, stockColor_);
}

}  // namespace tamberlo

/*
 * Paints the back-office menu tiles and arranges them in grids. A tile's height follows from its
 * width: textBox() gives the room for text, the subtitle is broken into lines for it, and
 * heightForWidth() and paintEvent() both work from those same lines. The grid asks its tiles for
 * these heights to size each row, and arrange() serves both measuring and placing so that the two
 * agree.
 */
#include "features/admin/parts/admin_hub_tile.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "ui/icons/material_icons.hpp"
#include "ui/layout/pos_responsive.hpp"
#include "ui/text/thai_line_breaks.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr double kTileGap = 10;
constexpr double kIconBox = 44;
constexpr double kHubTilePadX = 14;
constexpr double kHubTilePadY = 12;
constexpr double kChevron = 20;

QFont tileTitleFont() { return PosTheme::thai(std::nullopt, 16, 700).font(); }
QFont tileSubtitleFont() { return PosTheme::thai(std::nullopt, 13, 400).font(); }

// At most two lines of `text` within `width`, broken as Thai is broken,
// the second cut with an ellipsis.
QStringList hubTileSubtitleLines(const QString& text, double width) {
  if (text.isEmpty() || width <= 0) return {};
  const QFontMetricsF metrics(tileSubtitleFont());
  const std::vector<ThaiLineSpan> spans = thaiLineSpans(text, metrics, width);
  QStringList lines;
  if (spans.empty()) return lines;
  lines << text.mid(spans[0].start, spans[0].length);
  if (spans.size() == 2) lines << text.mid(spans[1].start, spans[1].length);
  // With three or more spans, all text from the second one on is elided into a single line, so the
  // ellipsis shows that more follows.
  if (spans.size() > 2) lines << metrics.elidedText(text.mid(spans[1].start), Qt::ElideRight, width);
  return lines;
}

// Used for both measuring and painting; rounding up to whole pixels keeps the sum of the lines
// whole too.
double subtitleLineHeight() { return std::ceil(QFontMetricsF(tileSubtitleFont()).height() * 1.1); }

}  // namespace

AdminHubTile::AdminHubTile(std::string icon, QString title, QString subtitle, std::function<void()> onTap,
                           std::optional<std::string> route, QWidget* parent)
    : QAbstractButton(parent),
      icon_(MaterialIcon::find(icon)),
      title_(std::move(title)),
      subtitle_(std::move(subtitle)),
      route_(std::move(route)) {
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(title_);
  setText(title_);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Makes layouts ask heightForWidth(), without which a wrapped subtitle would not make the tile
  // taller.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
}

// Only the left edge and width matter to callers, so the height stays 0. A 300 px tile starts its
// text at 14 + 44 + 10 = 68 and has 300 - 68 - 14 - 20 - 6 = 192 px for it.
QRectF AdminHubTile::textBox(double width) const {
  const double left = kHubTilePadX + kIconBox + 10;
  return QRectF(left, kHubTilePadY, std::max(0.0, width - left - kHubTilePadX - kChevron - 6), 0);
}

QStringList AdminHubTile::subtitleLinesShown() const {
  return hubTileSubtitleLines(subtitle_, textBox(width()).width());
}

int AdminHubTile::subtitleHeight(double textWidth) const {
  return static_cast<int>(hubTileSubtitleLines(subtitle_, textWidth).size() * subtitleLineHeight());
}

int AdminHubTile::heightForWidth(int width) const {
  const double titleHeight = QFontMetricsF(tileTitleFont()).height();
  const int sub = subtitleHeight(textBox(width).width());
  // The 2 px between title and subtitle count only when there is a subtitle, as in paintEvent().
  const double content = titleHeight + (sub ? 2 + sub : 0);
  // The icon box sets the least content height: 44 + 24 = 68, which the minimum then lifts to 88.
  return std::max(88, static_cast<int>(std::ceil(std::max(content, kIconBox) + 2 * kHubTilePadY)));
}

QSize AdminHubTile::sizeHint() const { return {300, heightForWidth(300)}; }

void AdminHubTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset centres the 1 px outline on whole pixels, so it stays sharp and inside
  // the widget.
  const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor fill = pos_colors::color(pos_colors::kWhite);
  // Pressed wins over hover and focus, since a pressed tile is usually under the mouse as well.
  if (isDown())
    fill = pos_colors::color(pos_colors::kBrandPale);
  else if (underMouse() || hasFocus())
    fill = QColor(0xFF, 0xF8, 0xF9);
  painter.setPen(QPen(pos_colors::color(pos_colors::kLine), 1));
  painter.setBrush(fill);
  painter.drawRoundedRect(card, 18, 18);

  const QRectF iconBox(kHubTilePadX, (height() - kIconBox) / 2, kIconBox, kIconBox);
  painter.setPen(Qt::NoPen);
  painter.setBrush(pos_colors::color(pos_colors::kBrandPale));
  painter.drawRoundedRect(iconBox, 14, 14);
  const double glyph = 25;
  if (icon_)
    paintMaterialIcon(painter, *icon_,
                      QRectF(iconBox.center().x() - glyph / 2, iconBox.center().y() - glyph / 2, glyph, glyph),
                      pos_colors::color(pos_colors::kBrand));

  const QRectF box = textBox(width());
  const QFontMetricsF titleMetrics(tileTitleFont());
  const QStringList lines = hubTileSubtitleLines(subtitle_, box.width());
  const double lineHeight = subtitleLineHeight();
  // The height of title and subtitle together, which centres them as one block beside the icon.
  const double total = titleMetrics.height() + (lines.isEmpty() ? 0 : 2 + lines.size() * lineHeight);
  double y = (height() - total) / 2;
  painter.setFont(tileTitleFont());
  painter.setPen(pos_colors::color(pos_colors::kInk));
  painter.drawText(QRectF(box.left(), y, box.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   titleMetrics.elidedText(title_, Qt::ElideRight, box.width()));
  y += titleMetrics.height() + 2;
  painter.setFont(tileSubtitleFont());
  painter.setPen(pos_colors::color(pos_colors::kSlate));
  for (const QString& line : lines) {
    painter.drawText(QRectF(box.left(), y, box.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += lineHeight;
  }
  paintMaterialIcon(painter, "chevron_right",
                    QRectF(width() - kHubTilePadX - kChevron, (height() - kChevron) / 2, kChevron, kChevron),
                    pos_colors::color(pos_colors::kSlate));
}

int adminHubGridColumns(double width, std::optional<double> minTileWidth, int maxColumns) {
  // n tiles need only n - 1 gaps, so one gap is added to the width before dividing: 720 px with
  // tiles of at least 200 gives 730 / 210, thus 3.
  const int columns = minTileWidth ? static_cast<int>(std::floor((width + kTileGap) / (*minTileWidth + kTileGap)))
                                   : PosResponsive::columns(width);
  // The inner max keeps the upper bound at 1 or more; std::clamp needs its bounds in order.
  return std::clamp(columns, 1, std::max(1, maxColumns));
}

AdminHubTileGrid::AdminHubTileGrid(std::vector<QWidget*> tiles, int maxColumns, std::optional<double> minTileWidth,
                                   QWidget* parent)
    : QWidget(parent), tiles_(std::move(tiles)), maxColumns_(maxColumns), minTileWidth_(minTileWidth) {
  // The grid becomes the tiles' parent and so deletes them with itself.
  for (QWidget* tile : tiles_) tile->setParent(this);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int AdminHubTileGrid::arrange(int width, bool place) const {
  const int columns = adminHubGridColumns(width, minTileWidth_, maxColumns_);
  // 720 px in three columns gives (720 - 20) / 3, about 233.33 px a cell.
  const double cell = (width - kTileGap * (columns - 1)) / columns;
  int y = 0;
  for (size_t start = 0; start < tiles_.size(); start += columns) {
    const size_t end = std::min(tiles_.size(), start + columns);
    int rowHeight = 0;
    // The whole row is measured before any of it is placed, because each tile gets the height of
    // the tallest.
    for (size_t i = start; i < end; ++i) rowHeight = std::max(rowHeight, tiles_[i]->heightForWidth(int(cell)));
    for (size_t i = start; place && i < end; ++i) {
      const double x = (i - start) * (cell + kTileGap);
      // Rounds both edges instead of the width, so fractions do not build up: at 720 px the cells
      // run 0–233, 243–477 and 487–720, ending exactly at the edge.
      tiles_[i]->setGeometry(QRect(int(std::round(x)), y, int(std::round(x + cell)) - int(std::round(x)), rowHeight));
    }
    y += rowHeight;
    // No gap follows the last row, and a grid without tiles has height 0.
    if (end < tiles_.size()) y += int(kTileGap);
  }
  return y;
}

int AdminHubTileGrid::heightForWidth(int width) const { return arrange(width, false); }
QSize AdminHubTileGrid::sizeHint() const { return {720, heightForWidth(720)}; }
QSize AdminHubTileGrid::minimumSizeHint() const { return {120, 0}; }

void AdminHubTileGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange(event->size().width(), true);
}

// The rows come back without a parent, so the caller has to take them over; each tile moves into
// its row. Three tiles give two rows, where a stretch holds the second row's right half open.
std::vector<QWidget*> adminHubTwoColumnRows(const std::vector<QWidget*>& tiles) {
  std::vector<QWidget*> rows;
  for (size_t i = 0; i < tiles.size(); i += 2) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, int(kTileGap));
    layout->setSpacing(int(kTileGap));
    layout->addWidget(tiles[i], 1);
    if (i + 1 < tiles.size()) {
      layout->addWidget(tiles[i + 1], 1);
    } else {
      layout->addStretch(1);
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace tamberlo

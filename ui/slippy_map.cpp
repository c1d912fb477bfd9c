/*
 * Draws a pannable, zoomable tile map whose view is just a centre point and a whole zoom level.
 * paintEvent works out which tiles the widget covers, draws those in the cache and requests the
 * rest; an arriving tile is cached and triggers a repaint, which then finds it. Lines, markers and
 * taps share one pair of conversions between geographic points and widget pixels. Input handlers
 * change the centre or zoom and call update(), never drawing themselves.
 */
#include "ui/slippy_map.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "platform/http/http_client.hpp"

namespace tamberlo {
namespace {

using web_mercator::kTileSize;

constexpr int kMinZoom = 2;
constexpr int kMaxZoom = 19;
constexpr double kTapSlop = 6;

}  // namespace

SlippyMap::SlippyMap(HttpClient& http, std::string tileBase, std::string userAgent, QWidget* parent)
    : QWidget(parent), http_(http), tileBase_(std::move(tileBase)), userAgent_(std::move(userAgent)) {
  setObjectName("slippy_map");
  setMinimumHeight(160);
  setMouseTracking(false);
  setCursor(Qt::OpenHandCursor);
}

// Tile callbacks can run after the widget is gone. They hold their own copy of alive_ and test it
// before touching a member.
SlippyMap::~SlippyMap() { *alive_ = false; }

void SlippyMap::moveCamera(const GeoPoint& centre, int zoom) {
  centre_ = centre;
  // paintEvent shifts by the zoom to count tiles, so the level must stay in this range: 2 gives 4
  // tiles a side, 19 gives 524288.
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
  update();
}

void SlippyMap::setMarkers(std::vector<Marker> markers) {
  markers_ = std::move(markers);
  update();
}

void SlippyMap::setPolyline(std::vector<GeoPoint> points, QColor colour) {
  line_ = std::move(points);
  lineColour_ = colour;
  update();
}

void SlippyMap::setCentreMark(bool shown) {
  centreMark_ = shown;
  update();
}

// Works in world pixels at the current zoom, so the centre lands in the middle of the widget.
// pointAtScreen is the inverse and must change with it.
QPointF SlippyMap::screenOf(const GeoPoint& point) const {
  const QPointF offset = web_mercator::worldPixel(point, zoom_) - web_mercator::worldPixel(centre_, zoom_);
  return QPointF(width() / 2.0, height() / 2.0) + offset;
}

GeoPoint SlippyMap::pointAtScreen(const QPointF& position) const {
  const QPointF world = web_mercator::worldPixel(centre_, zoom_) + position - QPointF(width() / 2.0, height() / 2.0);
  return web_mercator::pointAt(world, zoom_);
}

QString SlippyMap::tileKey(int z, int x, int y) const { return QString("%1/%2/%3").arg(z).arg(x).arg(y); }

void SlippyMap::requestTile(int z, int x, int y) {
  const QString key = tileKey(z, x, y);
  // paintEvent calls this on each repaint while a tile is missing. The key stays in asked_ after a
  // request starts, so repaints during the download send no second one.
  if (!asked_.insert(key).second) return;
  HttpRequest request{.url = tileBase_ + "/" + key.toStdString() + ".png"};
  request.headers["User-Agent"] = userAgent_;
  http_.send(std::move(request))
      .then([this, alive = alive_, key](const HttpResponse& response) {
        if (!*alive || response.status != 200) return;
        QPixmap tile;
        if (tile.loadFromData(reinterpret_cast<const uchar*>(response.body.data()),
                              static_cast<uint>(response.body.size()))) {
          tiles_.insert(key, tile);
          update();
        }
      })
      .onError([this, alive = alive_, key](std::exception_ptr) {
        // Asked again on a later paint.
        if (*alive) asked_.erase(key);
      });
}

void SlippyMap::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0xEE, 0xF0, 0xF3));
  const QPointF topLeft = web_mercator::worldPixel(centre_, zoom_) - QPointF(width() / 2.0, height() / 2.0);
  const int tiles = 1 << zoom_;
  // floor, not a plain cast: a left edge half a tile west of the origin gives -0.5, which must
  // become column -1. Truncating to 0 would leave that strip blank.
  const int firstX = static_cast<int>(std::floor(topLeft.x() / kTileSize));
  const int firstY = static_cast<int>(std::floor(topLeft.y() / kTileSize));
  const int lastX = static_cast<int>(std::floor((topLeft.x() + width()) / kTileSize));
  const int lastY = static_cast<int>(std::floor((topLeft.y() + height()) / kTileSize));
  // Rows stop at the poles, leaving the background visible, while columns run on past the date
  // line.
  for (int y = std::max(firstY, 0); y <= std::min(lastY, tiles - 1); ++y) {
    for (int x = firstX; x <= lastX; ++x) {
      // The second addition handles negative columns, as % keeps the sign: with 4 tiles, column -1
      // becomes 3 and column 5 becomes 1. The position below uses the unwrapped x, so a wide view
      // can repeat the same tile.
      const int wrapped = ((x % tiles) + tiles) % tiles;
      const QPointF at = QPointF(x * kTileSize, y * kTileSize) - topLeft;
      const auto tile = tiles_.constFind(tileKey(zoom_, wrapped, y));
      if (tile != tiles_.constEnd()) {
        painter.drawPixmap(at, *tile);
      } else {
        requestTile(zoom_, wrapped, y);
      }
    }
  }
  painter.setRenderHint(QPainter::Antialiasing);
  if (line_.size() >= 2) {
    QPolygonF polyline;
    for (const GeoPoint& point : line_) polyline << screenOf(point);
    painter.setPen(QPen(lineColour_, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(polyline);
  }
  for (const Marker& marker : markers_) {
    const QPointF tip = screenOf(marker.at);
    // The symbol's bottom centre sits on the point. A 24 by 32 symbol with its tip at (100, 80) is
    // drawn from (88, 48); the device-independent size keeps this right for high-density pixmaps.
    const QSizeF size = marker.symbol.deviceIndependentSize();
    painter.drawPixmap(QPointF(tip.x() - size.width() / 2, tip.y() - size.height()), marker.symbol);
  }
  if (centreMark_) {
    const QPointF c(width() / 2.0, height() / 2.0);
    painter.setPen(QPen(QColor(23, 33, 57), 2));
    painter.drawLine(c - QPointF(10, 0), c + QPointF(10, 0));
    painter.drawLine(c - QPointF(0, 10), c + QPointF(0, 10));
  }
}

void SlippyMap::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  shownOnce_ = true;
}

void SlippyMap::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressAt_ = event->position();
  lastDrag_ = event->position();
  dragged_ = false;
}

void SlippyMap::mouseMoveEvent(QMouseEvent* event) {
  if (!pressAt_) return;
  // Movement under 6 pixels still counts as a tap. From (100, 100), a move to (104, 103) measures
  // 7 and starts a drag; lastDrag_ is still the press point, so the map catches up the full
  // distance.
  if (!dragged_ && (event->position() - *pressAt_).manhattanLength() < kTapSlop) return;
  dragged_ = true;
  // Subtracted, because pulling the map to the right moves the centre to the left.
  const QPointF world = web_mercator::worldPixel(centre_, zoom_) - (event->position() - lastDrag_);
  centre_ = web_mercator::pointAt(world, zoom_);
  lastDrag_ = event->position();
  update();
}

void SlippyMap::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressAt_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  const bool tap = !dragged_;
  // Cleared before the tap handler runs, so the press is already over if the handler moves the
  // map.
  pressAt_.reset();
  if (tap && tapsEnabled_ && onTap_) onTap_(pointAtScreen(event->position()));
}

void SlippyMap::wheelEvent(QWheelEvent* event) {
  // One level per event, whatever the size of the turn, about the centre rather than the pointer.
  // Accepting the event keeps a surrounding scroll area from moving too.
  const int step = event->angleDelta().y() > 0 ? 1 : event->angleDelta().y() < 0 ? -1 : 0;
  if (step != 0) moveCamera(centre_, zoom_ + step);
  event->accept();
}

}  // namespace tamberlo

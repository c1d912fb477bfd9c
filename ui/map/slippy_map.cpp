/*
 * Draws a tile map around a camera, which is a centre and a whole-number zoom, working out
 * positions in world pixels at that zoom. Painting drives loading: paintEvent draws the tiles held
 * and requests the missing ones, whose answers land in tiles_ and schedule another paint. asked_
 * keeps repeated paints from requesting a tile twice. Two shared flags, alive_ for the widget and
 * layer_ for the current tile source, let late answers find out that they no longer count. Mouse
 * and wheel handlers turn gestures into camera changes, which are announced by cameraChanged.
 */
#include "ui/map/slippy_map.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "platform/http/http_client.hpp"

namespace tamberlo {
namespace {

using web_mercator::kTileSize;

// Manhattan distance at which a press becomes a drag: 3 right and 3 down makes 6 and already
// drags.
constexpr double kTapSlop = 6;

}  // namespace

SlippyMap::SlippyMap(HttpClient& http, std::string tileBase, std::string userAgent, QWidget* parent)
    : SlippyMap(MapTileSource{.http = &http, .base = std::move(tileBase), .userAgent = std::move(userAgent)}, parent) {}

SlippyMap::SlippyMap(MapTileSource tiles, QWidget* parent) : QWidget(parent), source_(std::move(tiles)) {
  setObjectName("slippy_map");
  setMinimumHeight(160);
  setMouseTracking(false);
  setCursor(Qt::OpenHandCursor);
}

// Pending callbacks hold their own share of this flag, so they can still read it once the widget
// is gone.
SlippyMap::~SlippyMap() { *alive_ = false; }

void SlippyMap::setTileSource(MapTileSource tiles) {
  source_ = std::move(tiles);
  *layer_ = false;
  // A new flag rather than the old one set back to true, which would let answers from the former
  // source in again.
  layer_ = std::make_shared<bool>(true);
  tiles_.clear();
  // Keys hold only zoom, column and row, not the source, so the same keys must become free to
  // request again.
  asked_.clear();
  update();
}

void SlippyMap::setZoomRange(int minZoom, int maxZoom) {
  minZoom_ = minZoom;
  // A maximum below the minimum is raised to it, because std::clamp needs ordered bounds;
  // moveCamera then brings the current zoom inside.
  maxZoom_ = std::max(minZoom, maxZoom);
  moveCamera(centre_, zoom_);
}

void SlippyMap::moveCamera(const GeoPoint& centre, int zoom) {
  centre_ = centre;
  zoom_ = std::clamp(zoom, minZoom_, maxZoom_);
  update();
  emit cameraChanged();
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

QPointF SlippyMap::screenOf(const GeoPoint& point) const {
  // The camera's centre sits in the middle of the widget. In a widget 400 wide, a point 100 world
  // pixels to the right of the centre lands at x = 300. pointAtScreen does the reverse.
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
  // The key is recorded before sending, so paints that happen while the request is under way stop
  // here.
  if (!asked_.insert(key).second) return;
  if (!source_.http) return;
  HttpRequest request{.url = source_.base + "/" + key.toStdString() + ".png"};
  request.headers["User-Agent"] = source_.userAgent;
  source_.http->send(std::move(request))
      .then([this, alive = alive_, layer = layer_, key](const HttpResponse& response) {
        // Must come before any use of a member, since `this` may no longer exist.
        if (!*alive || !*layer) return;
        QPixmap tile;
        if (response.status == 200 && tile.loadFromData(reinterpret_cast<const uchar*>(response.body.data()),
                                                        static_cast<uint>(response.body.size()))) {
          tiles_.insert(key, tile);
          update();
        } else {
          // The key stays in asked_, so a tile answered with a bad status or an unreadable picture
          // is not requested again until the source changes.
          tileFailed(layer);
        }
      })
      .onError([this, alive = alive_, layer = layer_, key](std::exception_ptr) {
        if (!*alive || !*layer) return;
        // Asked again on a later paint.
        asked_.erase(key);
        // No repaint is scheduled here, so a tile that keeps failing is not requested in a tight
        // loop.
        tileFailed(layer);
      });
}

void SlippyMap::tileFailed(const std::shared_ptr<bool>& layer) {
  if (onTileError_ && *layer) onTileError_();
}

void SlippyMap::tellReady() {
  if (toldReady_ || !isReady()) return;
  // Set before the callback, which might itself resize or show the map and come back here.
  toldReady_ = true;
  if (onReady_) onReady_();
}

void SlippyMap::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0xEE, 0xF0, 0xF3));
  const QPointF topLeft = web_mercator::worldPixel(centre_, zoom_) - QPointF(width() / 2.0, height() / 2.0);
  // The world is 2^zoom tiles on each side.
  const int tiles = 1 << zoom_;
  // floor, not a plain cast, which rounds towards zero: half a tile left of the world's edge must
  // give column -1, not 0.
  const int firstX = static_cast<int>(std::floor(topLeft.x() / kTileSize));
  const int firstY = static_cast<int>(std::floor(topLeft.y() / kTileSize));
  const int lastX = static_cast<int>(std::floor((topLeft.x() + width()) / kTileSize));
  const int lastY = static_cast<int>(std::floor((topLeft.y() + height()) / kTileSize));
  // Rows stop at the top and bottom of the world, while columns run on and wrap around.
  for (int y = std::max(firstY, 0); y <= std::min(lastY, tiles - 1); ++y) {
    for (int x = firstX; x <= lastX; ++x) {
      // In C++ the remainder keeps the sign, so it is shifted and reduced again: with 4 tiles,
      // column -1 gives -1, then 3, and column 5 gives 1.
      const int wrapped = ((x % tiles) + tiles) % tiles;
      // Uses the unwrapped column, so a repeated copy of the world is drawn in its own place.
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
    // Logical size, as painting uses: a symbol 64 pixels wide with pixel ratio 2 takes up 32.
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
  tellReady();
}

void SlippyMap::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  emit cameraChanged();
  // The map needs both a size and a first show, so either event may be the one that completes it.
  tellReady();
}

void SlippyMap::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressAt_ = event->position();
  lastDrag_ = event->position();
  dragged_ = false;
}

void SlippyMap::mouseMoveEvent(QMouseEvent* event) {
  if (!pressAt_) return;
  if (!dragged_ && (event->position() - *pressAt_).manhattanLength() < kTapSlop) return;
  dragged_ = true;
  // Subtracting the movement makes the ground follow the pointer. lastDrag_ stays at the press
  // until the slop is passed, so the first step also covers those pixels.
  const QPointF world = web_mercator::worldPixel(centre_, zoom_) - (event->position() - lastDrag_);
  centre_ = web_mercator::pointAt(world, zoom_);
  lastDrag_ = event->position();
  update();
  emit cameraChanged();
}

void SlippyMap::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressAt_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  const bool tap = !dragged_;
  pressAt_.reset();
  if (tap && tapsEnabled_ && onTap_) onTap_(pointAtScreen(event->position()));
}

void SlippyMap::wheelEvent(QWheelEvent* event) {
  // One zoom level per event, however large the delta; a purely horizontal scroll leaves the
  // camera alone.
  const int step = event->angleDelta().y() > 0 ? 1 : event->angleDelta().y() < 0 ? -1 : 0;
  if (step != 0) moveCamera(centre_, zoom_ + step);
  event->accept();
}

void SlippyMap::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  // The clicked point becomes the new centre. Qt sends the first press and release beforehand, so
  // that click has already counted as a tap; the second press comes here instead of to
  // mousePressEvent, so its release makes no further tap.
  moveCamera(pointAtScreen(event->position()), zoom_ + 1);
}

}  // namespace tamberlo

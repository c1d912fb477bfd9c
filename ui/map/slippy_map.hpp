#pragma once

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/map/web_mercator.hpp"

namespace tamberlo {

class HttpClient;

// Where a map's tiles come from: "{z}/{x}/{y}.png" below `base`, fetched
// through `http` with `userAgent`.
struct MapTileSource {
  HttpClient* http = nullptr;
  std::string base;
  std::string userAgent;
};

// A street map of our own: 256-pixel tiles "{z}/{x}/{y}.png" fetched
// through the HTTP client from a base address and kept while the map
// lives, markers anchored at their bottom tip, one polyline, taps told as
// latitude and longitude, and a camera (centre, zoom) that drags, wheels
// and moves. A light grey ground shows while tiles load.
class SlippyMap : public QWidget {
  Q_OBJECT

 public:
  struct Marker {
    GeoPoint at;
    QPixmap symbol;  // drawn with its bottom centre on the point
  };

  SlippyMap(HttpClient& http, std::string tileBase, std::string userAgent, QWidget* parent = nullptr);
  explicit SlippyMap(MapTileSource tiles, QWidget* parent = nullptr);
  ~SlippyMap() override;

  // A new tile layer from `tiles`: the tiles held and those still on their
  // way are dropped, and what is in view is asked for again.
  void setTileSource(MapTileSource tiles);
  // Told once for every tile that does not load (no answer, a status other
  // than 200, or no picture).
  void setOnTileError(std::function<void()> onTileError) { onTileError_ = std::move(onTileError); }
  // Told once, when the map is first laid out.
  void setOnReady(std::function<void()> onReady) { onReady_ = std::move(onReady); }
  // The zooms the camera keeps within (2 to 19 unless set).
  void setZoomRange(int minZoom, int maxZoom);

  void moveCamera(const GeoPoint& centre, int zoom);
  GeoPoint centre() const { return centre_; }
  int zoom() const { return zoom_; }
  // Whether the map has been laid out, so its centre means a place on screen.
  bool isReady() const { return width() > 0 && height() > 0 && shownOnce_; }

  void setMarkers(std::vector<Marker> markers);
  void setPolyline(std::vector<GeoPoint> points, QColor colour = QColor(37, 99, 235));
  // Taps reach the callback only while it is set and taps are on.
  void setOnTap(std::function<void(const GeoPoint&)> onTap) { onTap_ = std::move(onTap); }
  void setTapsEnabled(bool enabled) { tapsEnabled_ = enabled; }
  // A fixed "+" at the centre.
  void setCentreMark(bool shown);

  GeoPoint pointAtScreen(const QPointF& position) const;
  QPointF screenOf(const GeoPoint& point) const;

 signals:
  // The centre or the zoom changed, or the view was resized.
  void cameraChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QString tileKey(int z, int x, int y) const;
  void requestTile(int z, int x, int y);
  void tileFailed(const std::shared_ptr<bool>& layer);
  void tellReady();

  MapTileSource source_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // The current tile layer: answers for an older one are dropped.
  std::shared_ptr<bool> layer_ = std::make_shared<bool>(true);
  std::function<void()> onTileError_;
  std::function<void()> onReady_;
  bool toldReady_ = false;
  int minZoom_ = 2;
  int maxZoom_ = 19;
  GeoPoint centre_{13.7563, 100.5018};
  int zoom_ = 14;
  QHash<QString, QPixmap> tiles_;
  std::set<QString> asked_;
  std::vector<Marker> markers_;
  std::vector<GeoPoint> line_;
  QColor lineColour_;
  bool centreMark_ = false;
  bool tapsEnabled_ = true;
  bool shownOnce_ = false;
  std::function<void(const GeoPoint&)> onTap_;
  std::optional<QPointF> pressAt_;
  QPointF lastDrag_;
  bool dragged_ = false;
};

}  // namespace tamberlo

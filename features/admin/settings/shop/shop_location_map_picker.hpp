#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "domain/models/staff/store_session.hpp"
#include "features/hub/setting_checks.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/future.hpp"
#include "ui/map/slippy_map.hpp"
#include "ui/map/web_mercator.hpp"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace tamberlo {

class DeviceLocation;
class Scheduler;
class SettingsBusyButton;
class Logger;
class UrlLauncher;

// Makes a new tile source for the shop map. The picker asks it when it
// opens and at every retry, so replacing it replaces where tiles come from.
using ShopLocationMapTiles = std::function<MapTileSource()>;

struct ShopLocationMapPickerServices {
  TillSharedState& shared;
  StateHolder<bool>& isShopOwner;
  SettingChecks checks;
  Logger& logger;
  Scheduler& scheduler;
  DeviceLocation& location;
  // Read at the moment of each use.
  const ShopLocationMapTiles& shopLocationMapTilesProvider;
  UrlLauncher& urls;
};

// A point on the earth: both coordinates finite, |latitude| ≤ 90 and
// |longitude| ≤ 180.
bool isShopLocationPoint(const GeoPoint& point);

// The owner pins the shop on a street map: a tap, the map's centre or the
// device's position selects the point, and the confirm closes the form
// page with it. Only the owner who opened it may use it.
class ShopLocationMapPicker : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMinZoom = 3;
  static constexpr int kMaxZoom = 19;

  ShopLocationMapPicker(ShopLocationMapPickerServices services, std::optional<GeoPoint> initial,
                        QWidget* parent = nullptr);
  ~ShopLocationMapPicker() override;

  const std::optional<GeoPoint>& selected() const { return selected_; }
  bool mapReady() const { return mapReady_; }
  bool locating() const { return locating_; }
  bool tileError() const { return tileError_; }
  int tileGeneration() const { return generation_; }
  SlippyMap* map() const { return map_; }

  void select(const GeoPoint& point);
  void pinCenter();
  void zoom(int step);
  void gps();
  void retryTiles();
  void confirm();

 private:
  QWidget* buildContent();
  QWidget* buildMap();
  bool authorized() const;
  bool allow() const;
  void onTileError();
  void notice(const QString& text) const;
  void placePin();
  void refresh();

  ShopLocationMapPickerServices services_;
  std::optional<StoreSession> actor_;
  std::optional<GeoPoint> selected_;
  bool mapReady_ = false;
  bool locating_ = false;
  bool tileError_ = false;
  int generation_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  QStackedWidget* stack_;
  SlippyMap* map_ = nullptr;
  QLabel* pin_ = nullptr;
  QWidget* tileErrorBox_ = nullptr;
  QPushButton* zoomIn_ = nullptr;
  QPushButton* zoomOut_ = nullptr;
  QLabel* coordinates_ = nullptr;
  QPushButton* pinCentre_ = nullptr;
  SettingsBusyButton* gps_ = nullptr;
  QPushButton* confirm_ = nullptr;
};

// "ปักหมุดตำแหน่งร้าน" over `context`: the confirmed point, or none when the
// owner leaves without confirming.
Future<std::optional<GeoPoint>> openShopLocationMapPicker(QWidget* context,
                                                          const ShopLocationMapPickerServices& services,
                                                          std::optional<GeoPoint> initial);

}  // namespace tamberlo

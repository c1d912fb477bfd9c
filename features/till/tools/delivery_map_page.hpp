#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/shop/delivery_courier.hpp"
#include "domain/models/shop/delivery_map_settings.hpp"
#include "features/hub/till_shared_state.hpp"
#include "features/till/page/till_page_openers.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "ui/map/web_mercator.hpp"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tamberlo {

class DeviceLocation;
class HttpClient;
class SlippyMap;
class TillBusyButton;

// What the delivery map reads: the session, the shop's settings and the
// cart's courier among the shared holders, who may change the shop's pin,
// and what it reaches beyond them.
struct DeliveryMapServices {
  TillSharedState& shared;
  StateHolder<bool>& isShopOwner;
  Logger& logger;
  Scheduler& scheduler;
  HttpClient& tiles;
  DeviceLocation& location;
  std::function<Future<DeliveryMapSettings>(std::string storeId)> loadSettings;
  std::function<Future<std::vector<DeliveryCourier>>(std::string storeId)> loadCouriers;
  // The router: replaces the location.
  std::function<void(const std::string& location)> go;
  std::string tileBase;
  std::string userAgent;
};

// The delivery fee from a pin on the street map: the shop's pin from its
// profile, the customer's from a tap or the map's centre, the fee from the
// shop's rates or typed by hand, and the courier who rides. Pops with the
// quote, or none when closed.
class DeliveryMapPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kLocateLimit{15};

  DeliveryMapPage(DeliveryMapServices services, double currentFee);
  ~DeliveryMapPage() override;

  bool loading() const { return loading_; }
  bool manual() const { return manual_; }
  const std::optional<GeoPoint>& customerPin() const { return customer_; }
  std::optional<double> distanceKm() const;
  double feeToSave() const;
  SlippyMap* map() const { return map_; }

 private:
  QWidget* buildBody();
  void boot();
  bool hasShopPin() const { return settings_.hasShopPin(); }
  GeoPoint shopPoint() const;
  std::optional<DeliveryCourier> selectedCourier() const;
  void pinCustomerAt(const GeoPoint& point);
  void pinCustomerAtMapCenter();
  void recalcFeeFromMap();
  void goToCurrentLocation();
  void locate();
  void endLocating();
  void openLocationSettings();
  void openCourierSettings();
  void leaveFor(const std::string& location);
  void save();
  void toast(const std::string& text);
  void refresh();
  void refreshMap();
  void refreshCouriers();

  DeliveryMapServices services_;
  double currentFee_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  DeliveryMapSettings settings_;
  std::optional<GeoPoint> customer_;
  bool loading_ = true;
  bool manual_ = false;
  bool locating_ = false;
  std::vector<DeliveryCourier> couriers_;
  std::optional<std::string> selected_;

  QLabel* subtitle_;
  QWidget* banner_;
  QLabel* bannerText_;
  SlippyMap* map_;
  QLabel* loadingLabel_;
  QLabel* summary_;
  QPushButton* pinCentre_;
  TillBusyButton* here_;
  QComboBox* courier_;
  QLabel* courierCaption_;
  QLineEdit* fee_;
  QToolButton* recalc_;
  QLabel* feeCaption_;
  QPushButton* clear_;
  QPushButton* save_;
};

// "เลือกจุดจัดส่ง" over `context`.
Future<std::optional<DeliveryQuote>> openDeliveryMapSheet(QWidget* context, const DeliveryMapServices& services,
                                                          double currentFee);

}  // namespace tamberlo

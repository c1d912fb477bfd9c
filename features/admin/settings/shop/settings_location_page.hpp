#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "domain/models/shop/delivery_map_settings.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "domain/models/staff/store_session.hpp"
#include "features/admin/settings/shop/shop_location_map_picker.hpp"
#include "features/hub/setting_checks.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/future.hpp"
#include "services/settings/shop_location_service.hpp"
#include "ui/frames/pos_workspace.hpp"

class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace tamberlo {

class DeliverySettingsStore;
class DeviceLocation;
class LabelledNumberField;
class Scheduler;
class SettingsBusyButton;
class Logger;
class UrlLauncher;

struct SettingsLocationPageServices {
  TillSharedState& shared;
  StateHolder<bool>& isShopOwner;
  SettingChecks checks;
  Logger& logger;
  DeliverySettingsStore& delivery;
  Scheduler& scheduler;
  DeviceLocation& location;
  const ShopLocationMapTiles& shopLocationMapTilesProvider;
  UrlLauncher& urls;
  ShopLocationService locationSave;
  std::function<void()> leave;
};

// "ตำแหน่งร้านและค่าส่ง": the owner sets the shop's location (the start of
// every delivery), from the device's position or a pin on the map, and the
// delivery rates the till's delivery map applies.
class SettingsLocationPage : public PosWorkspace {
  Q_OBJECT

 public:
  explicit SettingsLocationPage(SettingsLocationPageServices services, QWidget* parent = nullptr);
  ~SettingsLocationPage() override;

  bool loadingRates() const { return loading_; }
  bool locating() const { return locating_; }
  bool choosing() const { return choosing_; }
  bool savingRates() const { return saving_; }
  const DeliveryMapSettings& currentRates() const { return rates_; }
  // The current rates with the four fields' values.
  DeliveryMapSettings draftRates() const;
  // The preview's lines, one per line of text.
  QString previewText() const;

  Future<void> saveRates();
  Future<void> saveHere();
  Future<void> chooseOnMap();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildContent();
  QWidget* buildLocationCard();
  QWidget* buildRatesCard();
  Future<void> loadRates();
  Future<void> persistLocation(GeoPoint point);
  ShopLocationRequest locationRequest() const;
  bool shown() const { return *alive_; }
  void applyRatesToFields();
  // Two fields, and the two location buttons, to a row on a wide card.
  void layOutFields();
  void refresh();

  SettingsLocationPageServices services_;
  std::optional<StoreSession> session_;
  DeliveryMapSettings rates_;
  bool loading_ = true;
  bool locating_ = false;
  bool choosing_ = false;
  bool saving_ = false;
  int fieldColumns_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  QStackedWidget* stack_;
  QWidget* ratesCard_ = nullptr;
  QLabel* statusIcon_ = nullptr;
  QLabel* statusTitle_ = nullptr;
  QLabel* statusDetail_ = nullptr;
  QBoxLayout* locationButtons_ = nullptr;
  QPushButton* openMap_ = nullptr;
  SettingsBusyButton* saveHere_ = nullptr;
  QWidget* ratesSpinner_ = nullptr;
  QWidget* ratesForm_ = nullptr;
  QGridLayout* fieldGrid_ = nullptr;
  LabelledNumberField* perKm_ = nullptr;
  LabelledNumberField* baseFee_ = nullptr;
  LabelledNumberField* freeKm_ = nullptr;
  LabelledNumberField* minFee_ = nullptr;
  QLabel* previewLines_[3] = {};
  SettingsBusyButton* saveRates_ = nullptr;
};

}  // namespace tamberlo

#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/files/app_support_directory.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/settings/delivery_courier_store.hpp"
#include "services/settings/delivery_settings_store.hpp"
#include "services/settings/device_merchant_qr_store.hpp"
#include "services/settings/device_payment_qr_store.hpp"
#include "services/settings/line_token_vault.hpp"
#include "services/settings/shop_printer_settings_store.hpp"
#include "services/settings/shop_profile_store.hpp"
#include "services/settings/shop_settings_hydration.hpp"
#include "services/settings/till_station_store.hpp"
#include "services/shop_rules/device_settings_scope.hpp"
#include "tests/support/cloud_documents.hpp"
#include "tests/support/cloud_sync_world.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo::testing {

// Memory preferences that refuse every write of one key (a batch holding
// it stores nothing).
class RefusingPreferences : public MemoryPreferences {
 public:
  explicit RefusingPreferences(std::string refusedKey) : refused_(std::move(refusedKey)) {}
  bool setString(std::string_view key, std::string_view value) override {
    return key != refused_ && MemoryPreferences::setString(key, value);
  }
  bool setStrings(const std::vector<std::pair<std::string, std::string>>& entries) override {
    for (const auto& entry : entries) {
      if (entry.first == refused_) return false;
    }
    return MemoryPreferences::setStrings(entries);
  }

 private:
  std::string refused_;
};

// One till: its own preferences (in memory, or a SQLite file that a test
// can reopen), fence markers, cloud client and device scope, over the
// embedded cloud its world shares.
struct SettingsDevice {
  SettingsDevice(const std::filesystem::path& folder, EmbeddedCloudStore& store, ManualScheduler& loop, Clock& clock,
                 std::unique_ptr<Preferences> prefs)
      : folder(folder),
        preferences(std::move(prefs)),
        till(loop, store, clock, logger, folder),
        paymentQr(*preferences, till.fence, logger),
        merchantQr(*preferences, till.fence, paymentQr),
        printers(*preferences, till.fence, deviceScope, logger),
        stations(*preferences, till.services()),
        protector(AppSupportDirectory(folder)),
        tokens(*preferences, till.fence, protector, logger),
        profiles(*preferences, till.services(), tokens),
        delivery(*preferences, till.services()),
        listSync(till.services()),
        couriers(*preferences, till.fence, listSync, clock, logger),
        accounts(*preferences, till.fence, till.scope, protector, clock),
        hydration({.session = session,
                   .settings = settings,
                   .isShopOwner = [this] { return owner; },
                   .customerDisplay = [] { return nullptr; }},
                  {.profiles = profiles,
                   .printers = printers,
                   .stations = stations,
                   .delivery = delivery,
                   .staff = [] { return nullptr; },
                   .accounts = [this] { return &accounts; },
                   .saveSession = [](StoreSession) { return Future<void>::done(); },
                   .logger = logger}) {}

  std::filesystem::path folder;
  MemoryLogger logger;
  std::unique_ptr<Preferences> preferences;
  CloudTill till;
  DeviceSettingsScope deviceScope;
  DevicePaymentQrStore paymentQr;
  DeviceMerchantQrStore merchantQr;
  ShopPrinterSettingsStore printers;
  TillStationStore stations;
  SecretProtector protector;
  LineTokenVault tokens;
  ShopProfileStore profiles;
  DeliverySettingsStore delivery;
  ShopCloudSync listSync;
  DeliveryCourierStore couriers;
  ShopAuthStore accounts;
  StateHolder<std::optional<StoreSession>> session;
  StateHolder<ShopSettings> settings;
  bool owner = true;
  ShopSettingsHydration hydration;
};

// Two tills on one embedded cloud, on virtual time and a fixed clock.
struct SettingsWorld {
  SettingsWorld() {
    a = device("a");
    b = device("b");
  }
  // Lets background work started by the test (refreshes, publications,
  // retries) finish before the devices go.
  ~SettingsWorld() {
    if (a) a->till.client.faults().clear();
    if (b) b->till.client.faults().clear();
    testing::advanceWithWorkers(loop, std::chrono::milliseconds(100), 300, [] { return false; });
  }

  // A device over its own memory preferences, or over the SQLite file of
  // its folder (the same file each time it is opened).
  std::unique_ptr<SettingsDevice> device(const std::string& name, bool sqlite = false) {
    const auto folder = temp.path() / name;
    std::filesystem::create_directories(folder);
    if (!sqlite) return device(name, std::make_unique<MemoryPreferences>());
    return device(name, std::make_unique<SqlitePreferences>((folder / "preferences.sqlite").string()));
  }
  std::unique_ptr<SettingsDevice> device(const std::string& name, std::unique_ptr<Preferences> prefs) {
    const auto folder = temp.path() / name;
    std::filesystem::create_directories(folder);
    return std::make_unique<SettingsDevice>(folder, cloud, loop, clock, std::move(prefs));
  }

  // Runs the loop until the future is done and answers its value, waiting
  // at each step for what worker threads (a SQLite commit, a large
  // profile's encoding) post back.
  template <class T>
  T settle(const Future<T>& future) {
    testing::advanceWithWorkers(loop, std::chrono::milliseconds(100), 600, [&future] { return future.isDone(); });
    if (!future.isDone()) throw std::logic_error("future still pending");
    return future.get();
  }
  void idle() {
    testing::advanceWithWorkers(loop, std::chrono::milliseconds(100), 50, [] { return false; });
  }

  nlohmann::ordered_json document(const std::string& path) const { return testing::cloudDocument(cloud, path); }
  void putDocument(const std::string& path, const nlohmann::ordered_json& data) {
    testing::putCloudDocument(cloud, path, data);
  }

  TempFolder temp;
  ManualScheduler loop;
  FixedClock clock{DateTime::local(2026, 3, 10, 9, 0, 0)};
  EmbeddedCloudStore cloud{loop};
  std::unique_ptr<SettingsDevice> a;
  std::unique_ptr<SettingsDevice> b;
};

}  // namespace tamberlo::testing

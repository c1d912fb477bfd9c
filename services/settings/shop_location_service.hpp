#pragma once

#include <functional>
#include <optional>
#include <string>

#include "domain/models/shop/delivery_map_settings.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "platform/state/state_holder.hpp"

namespace tamberlo {

class DeliverySettingsStore;
class Logger;

// Who asks, and what of the asking page the save reads.
struct ShopLocationRequest {
  // The session the page was opened under.
  std::optional<StoreSession> opening;
  // Whether the page is still shown.
  std::function<bool()> stillShown;
  // The rates as last loaded or saved, read when they are written.
  std::function<DeliveryMapSettings()> rates;
};

struct ShopLocationResult {
  enum class Outcome {
    stored,
    // Told in Thai; nothing more was written.
    refused,
    // The page went or the owner left: nothing to tell.
    dropped,
  };
  Outcome outcome = Outcome::stored;
  std::string message;
  // The delivery rates as now stored.
  DeliveryMapSettings rates;

  bool stored() const { return outcome == Outcome::stored; }
};

// The shop's location and delivery rates, each save whole: a point goes to
// the shop's settings and then, with the rates, to the delivery store; the
// rates keep the shop's point. Every write runs only for the owner who
// opened the page, while it is shown.
class ShopLocationService {
 public:
  static constexpr const char* kLocationStored = "บันทึกตำแหน่งร้านในตั้งค่าแล้ว";
  static constexpr const char* kLocationNotStored = "บันทึกตำแหน่งไม่สำเร็จ — ลองใหม่อีกครั้ง";
  static constexpr const char* kRatesNotStored = "บันทึกเรทค่าส่งไม่สำเร็จ — ลองใหม่";

  struct Parts {
    const StateHolder<std::optional<StoreSession>>& session;
    const StateHolder<ShopSettings>& settings;
    std::function<bool(const std::optional<StoreSession>&)> isCurrentOwner;
    std::function<Future<bool>(ShopSettings)> persistShopSettings;
    DeliverySettingsStore& delivery;
    Logger& logger;
  };

  explicit ShopLocationService(Parts parts) : parts_(std::move(parts)) {}

  // Stores the point as the shop's location; a failed delivery write is
  // thrown on, for the asker to tell in its own words.
  Future<ShopLocationResult> storePoint(ShopLocationRequest request, double lat, double lng) const;
  // Stores the rates with the shop's point. Never fails.
  Future<ShopLocationResult> storeRates(ShopLocationRequest request, DeliveryMapSettings draft) const;

 private:
  Parts parts_;
};

}  // namespace tamberlo

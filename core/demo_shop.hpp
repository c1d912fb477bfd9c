#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "domain/models/staff/shop_staff.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// A feature the demo shop does not offer; what() is the Thai text shown.
class DemoShopError : public std::runtime_error {
 public:
  explicit DemoShopError(const std::string& message) : std::runtime_error(message) {}
};

// The built-in sandbox shop. Its data never leaves the device and starts
// afresh every shop day: a daily id is the demo code plus the shop date
// (yyyyMMdd, UTC+7), and each login adds 20 random digits of its own.
class DemoShop {
 public:
  static constexpr std::string_view kShopCode = "0812345678";
  static constexpr std::string_view kLegacyId = "store_demo";
  static constexpr std::string_view kStoreName = "ร้านเดโม่ TAMBERLO";
  static constexpr size_t kDailyIdLength = 18;

  // Any form of a demo id: the legacy id, the code (also with +66 or
  // separators), a daily id or a per-device id.
  static bool isDemo(std::string_view id);
  // A per-device demo id exactly as written.
  static bool isIsolated(std::string_view id);

  static std::string dailyStoreId(const DateTime& now);
  static std::string newTrialStoreId(const DateTime& now);
  static bool isCurrentDay(std::string_view id, const DateTime& now);
  static bool sameDay(std::string_view a, std::string_view b);

  // A demo session moved to the shop day of now, keeping its device digits;
  // any other session as it is.
  static StoreSession currentSession(const StoreSession& session, const DateTime& now);
  // The next 00:00 in shop time after the instant, in UTC.
  static DateTime nextMidnight(const DateTime& instant);

  // Owner, manager and cashier of the demo shop, all with the given hash.
  static std::vector<ShopStaff> staffRoster(const std::string& pinHash,
                                            const std::optional<std::string>& scope = std::nullopt);

  // Each throws DemoShopError for a demo id and does nothing otherwise.
  static void requireCloudFeature(std::string_view id);
  static void requireExternalConnection(std::string_view id);
  static void requireMutableAccount(std::string_view id);
};

}  // namespace tamberlo

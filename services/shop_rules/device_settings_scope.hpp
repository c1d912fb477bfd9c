#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamberlo {

// The shop whose device settings are in use, one value for the process, and
// the preference keys of the per-device settings. Session persistence and
// the login page set the shop; clearing the session leaves it.
//
// Printers and the ID-card reader: one record per device shared by every
// real shop, one per demo shop id. Payment QR data: one key per shop.
class DeviceSettingsScope {
 public:
  static constexpr std::string_view kDemoInfix = "_demo_";
  static constexpr std::string_view kShopInfix = "_shop_";

  void setCurrentShop(std::string storeId) { currentShop_ = std::move(storeId); }
  const std::optional<std::string>& currentShop() const { return currentShop_; }

  // The printer settings key of the shop, or of the current scope's shop
  // when none is given; the plain device key without either.
  std::string key(const std::optional<std::string>& storeId = std::nullopt) const;
  // Base key + "_shop_" + the trimmed id as a URI component; nullopt for an
  // empty or demo id.
  static std::optional<std::string> paymentKey(std::string_view baseKey, std::string_view storeId);
  // Whether the current scope's shop is a demo shop.
  bool isDemo() const;

  // The id as a URI component: unreserved marks stay, everything else is
  // percent-encoded UTF-8 with upper-case hexadecimal.
  static std::string encodeUriComponent(std::string_view text);

 private:
  std::optional<std::string> currentShop_;
};

}  // namespace tamberlo

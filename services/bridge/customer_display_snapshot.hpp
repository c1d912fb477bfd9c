#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/models/common/immutable_text.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "platform/time/clock.hpp"
#include "services/bridge/customer_display_line.hpp"
#include "services/bridge/customer_display_mode.hpp"

namespace tamberlo {

// Everything the customer display shows, replaced whole on every push. A
// default snapshot is the idle one: no lines, totalHint 0, nothing else set.
struct CustomerDisplaySnapshot {
  // A member left out keeps the current value.
  struct Patch {
    std::optional<CustomerDisplayMode> mode;
    std::optional<std::string> qrChannelId;
    std::optional<std::string> message;
    std::optional<std::string> shopName;
    std::optional<ImmutableText> shopLogoB64;
  };

  CustomerDisplayMode mode = CustomerDisplayMode::idle;
  std::vector<CustomerDisplayLine> lines;
  double totalHint = 0;  // the amount the producer considers due
  std::optional<double> promoTotal;
  std::optional<std::string> promptPayPayload;  // QR text, link or JSON text, by mode
  std::optional<std::string> qrChannelId;
  std::optional<std::string> qrStoreId;
  std::optional<std::string> qrImageB64;
  std::optional<std::string> message;  // may hold several lines
  std::optional<std::string> shopName;
  std::optional<ImmutableText> shopLogoB64;  // "" when the shop has no logo
  std::optional<double> subtotal;
  std::optional<double> vatAmount;
  std::optional<std::string> vatLabel;
  std::optional<double> netTotal;
  std::optional<bool> vatEnabled;
  std::optional<double> vatRate;  // a fraction: 0.07 is 7 %
  std::optional<bool> pricesIncludeVat;
  std::optional<std::string> memberName;
  std::optional<std::string> memberPhone;
  std::optional<int64_t> memberPoints;
  std::optional<double> changeAmount;

  // An unknown or missing mode reads as idle; "ts" is ignored. A value of
  // the wrong kind throws JsonTypeError.
  static CustomerDisplaySnapshot fromJson(const nlohmann::ordered_json& json);
  // Unset fields are left out (an empty text is written); "ts", the clock's
  // milliseconds since the epoch, comes last so that two pushes of equal
  // content are told apart.
  nlohmann::ordered_json toJson(const Clock& clock) const;
  std::string encode(const Clock& clock) const;

  // The patch's texts move into the copy.
  CustomerDisplaySnapshot copyWith(Patch patch) const;
  // The shop's name and logo.
  CustomerDisplaySnapshot withShopBranding(const ShopSettings& shop) const;
  // The last step before a push: the money block for `amount` (with the
  // given VAT for a counter-service fee), the shop's VAT flags and rate, its
  // logo, and its name unless one is set.
  CustomerDisplaySnapshot withShopMoney(const ShopSettings& shop, double amount,
                                        std::optional<double> vatAmount = std::nullopt) const;

  // A member is attached: a name or a phone that is not blank.
  bool hasMember() const;
  // The name, else the phone, else "สมาชิก"; then the points when known.
  std::string memberChipLabel() const;

  bool operator==(const CustomerDisplaySnapshot&) const = default;
};

}  // namespace tamberlo

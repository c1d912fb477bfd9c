#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/time/clock.hpp"

namespace tamberlo {

// A password-protected package of the shop's tax data for its accounting
// office, opened by its token from sendAt until expiresAt unless revoked.
struct AccountingShare {
  // Also the last segment of the public link.
  std::string token;
  std::string storeId;
  std::string shopName;
  std::string taxId;
  // Opaque here; made and checked by the share store.
  std::string passwordHash;
  std::string passwordSalt;
  DateTime createdAt;
  DateTime sendAt;
  DateTime expiresAt;
  // Set once the shop deleted the link; final.
  std::optional<DateTime> revokedAt;
  bool includeSalesTax = true;
  bool includePurchaseTax = true;
  std::optional<DateTime> periodFrom;
  std::optional<DateTime> periodTo;
  std::string salesReceiptsCsv;
  std::string salesLinesCsv;
  std::string purchaseTaxCsv;
  // Message to the accountant.
  std::string note;
  std::vector<std::string> purchaseIds;
  // Token of the share this one adds documents to.
  std::optional<std::string> supplementOf;
  // The current state has been written to the cloud.
  bool cloudPublished = false;

  // Missing dates: created and sent now, expiring 30 days from now.
  static AccountingShare fromJson(const nlohmann::ordered_json& json, const Clock& clock);
  // Also the cloud document body and the exported share file; ends with "v".
  nlohmann::ordered_json toJson() const;
  AccountingShare copyWith(bool cloudPublished, std::optional<DateTime> revokedAt = std::nullopt) const;

  bool isBeforeSend(const Clock& clock) const;
  // Already expired at the instant of expiresAt.
  bool isExpired(const Clock& clock) const;
  bool isAccessible(const Clock& clock) const;
  std::string statusLabel(const Clock& clock) const;

  // Compares token, storeId, revokedAt, expiresAt and sendAt only.
  bool operator==(const AccountingShare& o) const;
  std::size_t hash() const;
};

}  // namespace tamberlo

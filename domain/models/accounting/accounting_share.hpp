#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/models/common/immutable_text.hpp"
#include "platform/time/clock.hpp"

namespace tamberlo {

// How a share's texts are sealed under its password: the key derivation,
// its iteration count and the cipher.
struct AccountingShareSealing {
  std::string kdf;
  uint32_t iterations = 0;
  std::string cipher;

  bool operator==(const AccountingShareSealing&) const = default;
};

// A password-protected package of the shop's tax data for its accounting
// office, opened by its token from sendAt until expiresAt unless revoked.
struct AccountingShare {
  // Also the last segment of the public link.
  std::string token;
  std::string storeId;
  std::string shopName;
  std::string taxId;
  // Written empty by sealed shares; opaque here.
  std::string passwordHash;
  // The key derivation's salt; opaque here.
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
  // Sealed under the password when `sealing` is set, else plain CSV text.
  // They run to megabytes and never change in place: copies of a share
  // share them.
  ImmutableText salesReceiptsCsv;
  ImmutableText salesLinesCsv;
  ImmutableText purchaseTaxCsv;
  // Message to the accountant.
  std::string note;
  std::vector<std::string> purchaseIds;
  // Token of the share this one adds documents to.
  std::optional<std::string> supplementOf;
  // The current state has been written to the cloud.
  bool cloudPublished = false;
  // None for a share whose texts are plain.
  std::optional<AccountingShareSealing> sealing;

  // Missing dates: created and sent now, expiring 30 days from now.
  static AccountingShare fromJson(const nlohmann::ordered_json& json, const Clock& clock);
  // Also the cloud document body and the exported share file; ends with
  // "sealing" (when set) and "v" (2 when sealed, else 1).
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

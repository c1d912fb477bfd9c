#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/models/staff/shop_staff.hpp"
#include "platform/time/clock.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// Which put into the store's map made this copy. Not part of the account's
// values: copies with equal fields compare equal whatever their revision, so
// a guarded write compares revisions to tell the very record it read.
struct RecordRevision {
  uint64_t value = 0;
  bool operator==(const RecordRevision&) const { return true; }
};

// The local account of one shop on this device: the owner's local sign-in
// data, the linked social addresses, the cloud shop password's state, the
// identity printed on receipts and a copy of the staff roster. `totpSecret`
// holds the plain Base32 secret here; the store protects it on disk.
struct ShopAuthAccount {
  static constexpr const char* kHeadOffice = "สำนักงานใหญ่";

  std::string storeId;
  std::string phone;
  std::string passwordHash;
  std::string shopName;
  std::string ownerName;
  std::string email;
  std::string googleEmail;
  std::string appleEmail;
  bool googleLoginUnlinked = false;
  bool appleLoginUnlinked = false;
  std::string googleRecoveryUid;
  bool cloudPasswordEnabled = false;
  bool cloudPasswordTotpEnabled = false;
  std::string cloudPasswordPrincipalUid;
  std::string cloudPasswordCredentialVersion;
  std::string totpSecret;
  bool totpEnabled = false;
  std::string address;
  std::string shopPhone;
  std::string taxId;
  std::string taxCompanyName;
  std::string branchName = kHeadOffice;
  bool vatEnabled = false;
  double vatRate = 0.07;
  bool pricesIncludeVat = true;
  bool printTaxOnSlip = true;
  bool printLogoOnSlip = true;
  bool printPromptPayOnSlip = false;
  std::string promptPayId;
  std::string promptPayName;
  std::vector<ShopStaff> staffRoster;
  DateTime createdAt;
  RecordRevision revision;

  // Throws JsonTypeError for a string key holding a non-string, a strict
  // flag holding a non-boolean or a non-numeric vatRate.
  static ShopAuthAccount fromJson(const nlohmann::ordered_json& json, const Clock& clock);
  nlohmann::ordered_json toJson() const;

  // storeId, phone, ownerName, email and createdAt never change.
  struct Patch {
    std::optional<std::string> address;
    std::optional<std::string> appleEmail;
    std::optional<bool> appleLoginUnlinked;
    std::optional<std::string> branchName;
    std::optional<std::string> cloudPasswordCredentialVersion;
    std::optional<bool> cloudPasswordEnabled;
    std::optional<std::string> cloudPasswordPrincipalUid;
    std::optional<bool> cloudPasswordTotpEnabled;
    std::optional<std::string> googleEmail;
    std::optional<bool> googleLoginUnlinked;
    std::optional<std::string> googleRecoveryUid;
    std::optional<std::string> passwordHash;
    std::optional<bool> pricesIncludeVat;
    std::optional<bool> printLogoOnSlip;
    std::optional<bool> printPromptPayOnSlip;
    std::optional<bool> printTaxOnSlip;
    std::optional<std::string> promptPayId;
    std::optional<std::string> promptPayName;
    std::optional<std::string> shopName;
    std::optional<std::string> shopPhone;
    std::optional<std::vector<ShopStaff>> staffRoster;
    std::optional<std::string> taxCompanyName;
    std::optional<std::string> taxId;
    std::optional<bool> totpEnabled;
    std::optional<std::string> totpSecret;
    std::optional<bool> vatEnabled;
    std::optional<double> vatRate;
  };
  ShopAuthAccount copyWith(const Patch& patch) const;

  // Something to print as the shop's identity on documents.
  bool hasShopIdentity() const;
  // Two-factor codes are required (enabled with a secret).
  bool totpOn() const { return totpEnabled && !totpSecret.empty(); }

  bool operator==(const ShopAuthAccount&) const = default;
};

}  // namespace tamberlo

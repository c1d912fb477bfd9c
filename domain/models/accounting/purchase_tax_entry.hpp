#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/time/date_time.hpp"

namespace tamberlo {

// The order of the purchase-tax page: by document date (old to new, ties in
// entry order), or in the order the entries were recorded. Never stored.
enum class PurchaseTaxSort { invoiceDate, entryOrder };

// One purchase tax invoice or credit note received from a supplier.
struct PurchaseTaxEntry {
  struct Patch {
    std::optional<DateTime> invoiceDate;
    std::optional<std::string> supplierName;
    std::optional<std::string> supplierTaxId;
    std::optional<std::string> invoiceNo;
    std::optional<std::string> branchCode;
    std::optional<std::string> description;
    std::optional<double> amountExVat;
    std::optional<double> vatAmount;
    std::optional<double> amountNonVat;
    std::optional<bool> isCreditNote;
    std::optional<std::string> note;
  };

  std::string id;
  std::string storeId;
  // Date of the supplier's document; required.
  DateTime invoiceDate;
  std::string supplierName;
  std::string supplierTaxId;
  std::string invoiceNo;
  // The supplier's branch as printed on the document.
  std::string branchCode;
  std::string description;
  double amountExVat = 0;
  double vatAmount = 0;
  double amountNonVat = 0;
  bool isCreditNote = false;
  std::string note;
  // Absent when the stored entry has none.
  std::optional<DateTime> createdAt;

  // Fails without a readable invoice date.
  static PurchaseTaxEntry fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;
  // Id, shop and recording time are always kept.
  PurchaseTaxEntry copyWith(const Patch& patch) const;

  bool operator==(const PurchaseTaxEntry&) const = default;
  std::size_t hash() const;
};

}  // namespace tamberlo

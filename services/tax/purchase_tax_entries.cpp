/*
 * Supplies the purchase-tax parts that the shared entry code is configured with: how a record is
 * read, and how a sync error is worded.
 */
#include "services/tax/purchase_tax_entries.hpp"

#include "core/error_text.hpp"
#include "domain/models/accounting/purchase_tax_entry.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/cloud_sync/shop_cloud_sync.hpp"

namespace tamberlo {

const EntryKind& purchaseTaxEntryKind() {
  // Parsing is the check itself: the result is dropped, so only an exception tells the caller of
  // an unreadable record.
  static const EntryKind kind{.recordField = "purchaseTax", .readRecord = [](const nlohmann::ordered_json& record) {
                                PurchaseTaxEntry::fromJson(record);
                              }};
  return kind;
}

std::string purchaseTaxSyncError(std::exception_ptr error) {
  const std::string text = asciiLowerCase(errorText(error));
  // The Thai phrase is the beginning of PurchaseTaxStore's localWrite text, so the two must change
  // together.
  for (const char* local : {"quota", "storage", "setstring", "บันทึกภาษีซื้อในเครื่อง"}) {
    if (text.find(local) != std::string::npos) return "พื้นที่เก็บข้อมูลเว็บเต็มหรือบันทึกในเครื่องไม่ได้";
  }
  return ShopCloudSync::cloudErrorMessage(error);
}

}  // namespace tamberlo

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/members/member.hpp"
#include "domain/models/sale/sale.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "domain/models/staff/staff_permission.hpp"
#include "platform/async/future.hpp"
#include "platform/state/state_holder.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {

class CatalogProviders;
class Logger;
class PosSoundService;
class ReceiptPrinter;
class ShopNotificationLog;
class StockLedger;
class StockLevelStore;

// What a change of a stored bill answered. `message` is the Thai text to
// show, empty when there is nothing to say.
struct BillChangeResult {
  enum class Outcome {
    // Stored: the bill as the queue now holds it.
    changed,
    // Nothing done and nothing to say: the bill is gone, already voided, a
    // return, or the staff member lacks the right.
    skipped,
    // Refused with the reason in `message`.
    refused,
    // The sale queue failed; nothing changed.
    failed,
  };
  Outcome outcome = Outcome::skipped;
  std::string message;
  SaleRow bill;

  bool ok() const { return outcome == Outcome::changed; }
};

// A stored bill corrected to edited lines and a bill discount.
struct BillEditRequest {
  std::string saleId;
  std::string storeId;
  std::vector<CartLine> lines;
  double billDiscount = 0;
};

struct BillVoidRequest {
  std::string saleId;
  std::string storeId;
  std::string reason;
};

// The member a stored bill is credited to; none takes the member off.
struct BillMemberRequest {
  std::string saleId;
  std::string storeId;
  std::optional<Member> member;
};

// A reprint of a stored bill with the payment QRs the cashier chose.
struct BillReprintRequest {
  std::string saleId;
  std::string storeId;
  bool promptPayQr = false;
  // None: the bill offers no transfer QR.
  std::optional<bool> transferQr;
};

// The corrections, member changes, reprints and voids of the shop's stored
// bills: the checks, the row stored with the stock levels it moves, then
// the catalogue's figures and, for a void this call made, its sound,
// notification and upload.
class BillManagementService {
 public:
  static constexpr const char* kStaleEdit = "สถานะบิลเปลี่ยนแล้ว ไม่สามารถแก้ไขยอดได้";
  static constexpr const char* kCardTerminalVoid =
      "บิล EDC ต้องยืนยัน void/คืนเงินจริงจากผู้ให้บริการก่อน ไม่สามารถยกเลิกเฉพาะใน POS ได้";
  static constexpr const char* kFailedPrefix = "ทำรายการไม่สำเร็จ: ";
  static constexpr const char* kPrinterOff = "ยังไม่ได้เปิดเครื่องพิมพ์ใบเสร็จ — ไปที่ตั้งค่าร้าน";

  // Prices a corrected bill by the till's rules and the shop's settings.
  using Repricer = std::function<Sale(const Sale& bill, const std::vector<CartLine>& lines, double billDiscount)>;

  struct Parts {
    MemorySaleQueue& queue;
    StockLedger& ledger;
    StockLevelStore& levels;
    CatalogProviders& catalog;
    const StateHolder<StaffPermissionSet>& rights;
    ShopNotificationLog& notifications;
    PosSoundService& sound;
    Logger& logger;
    ReceiptPrinter& printer;
    const StateHolder<ShopSettings>& settings;
    Repricer reprice;
    // The cloud upload of a voided bill; the queue keeps it pending meanwhile.
    std::function<Future<bool>(Sale sale)> pushSale;
  };

  explicit BillManagementService(Parts parts) : parts_(std::move(parts)) {}

  // Whether the bill may be voided, asked before the reason is: `changed`
  // (with the bill) when it may, `refused` for a card-terminal bill,
  // `skipped` otherwise.
  BillChangeResult checkVoid(const std::string& saleId, const std::string& storeId) const;
  // Voids the bill with the reason (trimmed; a blank one voids nothing).
  // Only a void this call made puts stock back and is announced. Never fails.
  Future<BillChangeResult> voidBill(BillVoidRequest request) const;
  // Stores the corrected bill while it still takes corrections and the
  // staff member may edit bills. Never fails.
  Future<BillChangeResult> saveEdit(BillEditRequest request) const;
  // Credits the bill to the member, or takes its member off, while it still
  // takes corrections and the staff member may edit bills. Never fails.
  Future<BillChangeResult> setMember(BillMemberRequest request) const;
  // Prints the bill again on the slip printer; the answer says how it went.
  Future<BillChangeResult> reprint(BillReprintRequest request) const;

 private:
  Parts parts_;
};

}  // namespace tamberlo

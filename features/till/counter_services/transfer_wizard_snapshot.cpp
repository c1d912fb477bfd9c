/*
 * Turns the state of the money transfer wizard into what the customer display shows, one snapshot
 * per step and one for the wait for payment. A step decides the mode and the message; field steps
 * also carry a request payload, and the amount, review and confirmation steps carry money lines.
 * Nothing is kept between calls: the caller passes the values and the fee charge each time.
 */
#include "features/till/counter_services/transfer_wizard_snapshot.hpp"

#include "domain/models/common/record_text.hpp"
#include "features/till/counter_services/shop_service_cart.hpp"

namespace tamberlo {
namespace {

// "ยอดโอน" and the fee before VAT (always, or when there is an amount), then
// the fee VAT when there is one.
std::vector<CustomerDisplayLine> transferMoneyLines(double amount, const ServiceFeeCharge& charge, bool always) {
  std::vector<CustomerDisplayLine> lines;
  // With always false and an amount of 0 both lines stay out, while the VAT line below depends on
  // the fee VAT alone. An amount of 1000 with a fee of 20 and VAT of 1.40 gives three lines.
  if (always || amount > 0) {
    lines.push_back({.name = "ยอดโอน", .qty = 1, .listPrice = amount});
    lines.push_back({.name = "ค่าบริการ", .qty = 1, .listPrice = charge.feeBeforeVat});
  }
  if (charge.feeVat > 0) lines.push_back({.name = "VAT ค่าบริการ", .qty = 1, .listPrice = charge.feeVat});
  return lines;
}

std::string transferStepMessage(TransferStep step, const TransferValues& values, double total) {
  const std::string name = trimWhitespace(values.customerName);
  switch (step) {
    case TransferStep::privacy: {
      std::string message = "แจ้งความเป็นส่วนตัว";
      for (const char* line : transferPrivacyLines()) message += std::string("\n") + line;
      return message;
    }
    case TransferStep::insertCard:
      // The trimmed name tells whether the card has been read, so a name of spaces alone still
      // shows the prompt to insert it. Once read, the id goes out masked, as the customer display
      // is in open view.
      return "อ่านบัตรประชาชน\n" + (name.empty()
                                      ? std::string("เสียบบัตรประชาชน แล้วกดยอมรับเพื่ออ่านข้อมูล")
                                      : "อ่านบัตรแล้ว\n" + name + "\nเลขบัตร " + maskNationalId(values.nationalId));
    case TransferStep::phone:
      return "กรอกเบอร์ติดต่อบนจอลูกค้า หรือให้ร้านกรอก";
    case TransferStep::bank:
      return "ลูกค้าเลือกธนาคาร หรือให้ร้านเลือกให้";
    case TransferStep::accountNo:
      return "ลูกค้ากรอกเลขบัญชี หรือให้ร้านกรอกให้";
    case TransferStep::accountName:
      return "เลือกชื่อตามบัตร หรือกรอกชื่อบัญชีอื่น";
    case TransferStep::amount:
      return "ลูกค้ากรอกจำนวนเงินโอน แล้วกดยืนยันส่งให้ร้าน";
    // Both steps leave the switch for the shared summary below, where just the first line differs.
    case TransferStep::review:
    case TransferStep::confirmAgain:
      break;
  }
  return std::string(step == TransferStep::review ? "ตรวจสอบข้อมูล แล้วกดยอมรับ" : "ยืนยันอีกครั้งเพื่อส่งเข้าระบบ") + "\n" + name +
         " · " + values.bank + "\nบช. " + trimWhitespace(values.accountNo) + " · " +
         trimWhitespace(values.accountName) + "\nเบอร์ " + trimWhitespace(values.phone) + "\nรวมรับ " +
         serviceMoney(total);
}

CustomerDisplayMode transferStepMode(TransferStep step) {
  // Tested before the field steps, so the phone step gets the phone pad even if it counts as a
  // field step.
  if (step == TransferStep::phone) return CustomerDisplayMode::memberPhone;
  if (isTransferFieldStep(step)) return CustomerDisplayMode::serviceTransfer;
  return CustomerDisplayMode::serviceConsent;
}

}  // namespace

CustomerDisplaySnapshot transferStepSnapshot(TransferStep step, const TransferValues& values,
                                             const std::string& requestId, const ServiceFeeCharge& charge,
                                             const ShopSettings& settings) {
  const double amount = values.amount();
  const double total = amount + charge.feeTotal;
  CustomerDisplaySnapshot snapshot{.mode = transferStepMode(step),
                                   .message = transferStepMessage(step, values, total),
                                   .shopName = settings.shopName};
  // The privacy notice goes out without the name, even when the customer steps back to it after
  // the card was read.
  if (step != TransferStep::privacy && !values.customerName.empty()) snapshot.memberName = values.customerName;
  if (isTransferFieldStep(step)) snapshot.promptPayPayload = transferPayload(requestId, step, values);
  if (step == TransferStep::bank) snapshot.lines = {{.name = "ธนาคาร", .qty = 1, .listPrice = 0}};
  const bool withMoney =
      step == TransferStep::amount || step == TransferStep::review || step == TransferStep::confirmAgain;
  // Earlier steps show zero money even when an amount is already typed, as after stepping back
  // from review to the bank.
  if (!withMoney) {
    snapshot.promoTotal = 0.0;
    return snapshot.withShopMoney(settings, 0);
  }
  // On the amount step the transfer and fee lines wait for an amount above 0; the two later steps
  // list them regardless.
  snapshot.lines = transferMoneyLines(amount, charge, step != TransferStep::amount);
  snapshot.totalHint = total;
  snapshot.promoTotal = total;
  return snapshot.withShopMoney(settings, total, charge.feeVat);
}

CustomerDisplaySnapshot transferWaitingSnapshot(const TransferValues& values, const ServiceFeeCharge& charge,
                                                const ShopSettings& settings) {
  // The same sum as on the review step, so the customer is asked to pay the figure just confirmed:
  // 1000 with a total fee of 21.40 makes 1021.40.
  const double total = values.amount() + charge.feeTotal;
  CustomerDisplaySnapshot waiting{.mode = CustomerDisplayMode::service,
                                  .lines = transferMoneyLines(values.amount(), charge, true),
                                  .totalHint = total,
                                  .promoTotal = total,
                                  .message = "รอบชำระเงิน\nรวม " + serviceMoney(total) + "\nร้านจะโอนให้หลังรับเงิน",
                                  .shopName = settings.shopName,
                                  .memberName = values.customerName};
  return waiting.withShopMoney(settings, total, charge.feeVat);
}

}  // namespace tamberlo

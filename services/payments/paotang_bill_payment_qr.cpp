/*
 * Builds the Paotang bill-payment QR from checked parts and reads reference 3 back out of a
 * merchant QR text. Biller id, shop code, wallet reference and reference 3 are checked in that
 * order, so the first bad one decides the error.
 */
#include "services/payments/paotang_bill_payment_qr.hpp"

#include "platform/time/format_error.hpp"
#include "services/payments/box_bill_payment_qr.hpp"
#include "services/payments/merchant_qr.hpp"

namespace tamberlo {

std::string PaotangBillPaymentQr::build(std::string_view billerId, std::string_view shopCode,
                                        std::string_view walletReference, std::string_view reference3) {
  const std::string biller = BoxBillPaymentQr::biller(billerId);
  const std::string shop = BoxBillPaymentQr::reference(shopCode, "รหัสร้านค้า");
  const std::string wallet = BoxBillPaymentQr::reference(walletReference, "รหัสธุรกรรมถุงเงิน", true);
  const std::string ref3 = BoxBillPaymentQr::reference3(reference3);
  return BoxBillPaymentQr::build(biller, shop, wallet, ref3);
}

std::string PaotangBillPaymentQr::readReference3(std::string_view text) {
  try {
    for (const auto& field : MerchantQr::parse(text)) {
      if (field.tag != "62") continue;
      // readAll keeps repeats in text order, so the first 07 is returned;
      // MerchantQrSubFields::read would give the last.
      for (const auto& sub : MerchantQrSubFields::readAll(field.value)) {
        if (sub.tag == "07") return sub.value;
      }
    }
  } catch (const FormatError&) {
  }
  // A text that does not parse and a QR without sub-field 07 both end here, so callers cannot tell
  // them apart.
  return "";
}

}  // namespace tamberlo

/*
 * Recognises a LINE Pay box QR, and builds or updates one while changing as little as it can. The
 * wanted values are checked, compared with those in the current QR, and then the text is kept, its
 * reference 3 is swapped, or a new QR is built. Rewriting goes through MerchantQr, which checks
 * the result as a whole.
 */
#include "services/payments/line_pay_box_qr.hpp"

#include <algorithm>

#include "platform/time/format_error.hpp"
#include "services/payments/box_bill_payment_qr.hpp"

namespace tamberlo {
namespace {

bool isLinePayReference1(std::string_view text) {
  // The length test comes first, so begin() + 3 stays inside the text; 20 is the 3 letters plus 17
  // digits.
  return text.size() == 20 && text.starts_with("LPM") &&
         std::all_of(text.begin() + 3, text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string withReference3(std::string_view currentQr, const std::string& reference3) {
  MerchantQrFieldMap fields;
  for (auto& field : MerchantQr::parse(currentQr)) fields[field.tag] = std::move(field.value);
  MerchantQrSubFields additional = LinePayBoxQr::additional(currentQr);
  // Removed before being set, so the new reference 3 goes last; set alone would overwrite it in
  // its old place.
  additional.remove("07");
  if (!reference3.empty()) additional.set("07", reference3);
  if (additional.empty()) {
    fields.erase("62");
  } else {
    fields["62"] = additional.write();
  }
  // The old tag 63 is still in the map; encode skips it and computes a new CRC.
  return MerchantQr::encode(fields);
}

}  // namespace

std::optional<std::string> LinePayBoxQr::read(std::string_view text) {
  const MerchantQrSubFields account = BoxBillPaymentQr::read(text);
  const std::string reference1 = account.valueOf("02");
  if (account.valueOf("01") != kBillerId || account.valueOf("03") != "LINEPay" || !isLinePayReference1(reference1)) {
    return std::nullopt;
  }
  return reference1;
}

std::string LinePayBoxQr::build(std::string_view billerId, std::string_view currentQr, std::string_view reference1,
                                std::string_view reference2, std::string_view reference3) {
  const std::string ref1 = BoxBillPaymentQr::reference(reference1, "เลขอ้างอิง 1");
  const std::string biller = BoxBillPaymentQr::biller(billerId);
  const std::string ref2 = BoxBillPaymentQr::reference(reference2, "เลขอ้างอิง 2", true);
  const MerchantQrSubFields current = BoxBillPaymentQr::read(currentQr);
  const bool matches =
      current.valueOf("01") == biller && current.valueOf("02") == ref1 && current.valueOf("03") == ref2;
  const std::string ref3 = BoxBillPaymentQr::reference3(reference3);
  // An absent reference 3 equals an empty one, so a QR without it is not rewritten.
  if (matches && ref3 == readReference3(currentQr).value_or("")) return std::string(currentQr);
  if (matches) return withReference3(currentQr, ref3);
  return BoxBillPaymentQr::build(biller, ref1, ref2, ref3);
}

std::optional<std::string> LinePayBoxQr::readReference3(std::string_view text) { return additional(text).get("07"); }

MerchantQrSubFields LinePayBoxQr::additional(std::string_view text) {
  // The try covers both steps: a text that fails as a whole QR and a tag 62 with malformed
  // sub-fields both give an empty result.
  try {
    MerchantQrSubFields data;
    for (const auto& field : MerchantQr::parse(text)) {
      if (field.tag == "62") data = MerchantQrSubFields::read(field.value);
    }
    return data;
  } catch (const FormatError&) {
    return {};
  }
}

}  // namespace tamberlo

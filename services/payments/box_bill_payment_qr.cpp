/*
 * Reads, checks and builds bill-payment QR text made of nested tag-length-value fields. Reading is
 * lenient: text that does not parse, or that names another scheme, gives empty sub-fields. The
 * checks are strict and throw a Thai FormatError the caller can show. Building repeats none of
 * them, so its arguments should be results of the biller and reference checks.
 */
#include "services/payments/box_bill_payment_qr.hpp"

#include <algorithm>

#include "domain/models/common/record_text.hpp"
#include "platform/time/format_error.hpp"
#include "services/payments/promptpay_qr.hpp"

namespace tamberlo {
namespace {

bool isAsciiAlphanumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isAsciiAlphanumeric(std::string_view text, size_t maxLength) {
  return !text.empty() && text.size() <= maxLength &&
         std::all_of(text.begin(), text.end(), [](char c) { return isAsciiAlphanumeric(c); });
}

}  // namespace

MerchantQrSubFields BoxBillPaymentQr::read(std::string_view text) {
  try {
    MerchantQrSubFields account;
    for (const auto& field : MerchantQr::parse(text)) {
      if (field.tag == "30") account = MerchantQrSubFields::read(field.value);
    }
    // Tag 30 alone is not enough: sub-field 00 must hold the bill-payment id, or the account is
    // dropped.
    return account.valueOf("00") == kBillPaymentAid ? account : MerchantQrSubFields();
  } catch (const FormatError&) {
    return {};
  }
}

std::string BoxBillPaymentQr::biller(std::string_view text) {
  std::string id = trimWhitespace(text);
  // all_of is true for an empty id, so it is the length test below that refuses one.
  const bool digits = std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (id.size() != 15 || !digits) throw FormatError("Biller ID ต้องเป็นเลข 15 หลัก");
  return id;
}

std::string BoxBillPaymentQr::reference(std::string_view text, std::string_view label, bool optional) {
  std::string value = trimWhitespace(text);
  if (optional && value.empty()) return value;
  if (!isAsciiAlphanumeric(value, 20)) {
    throw FormatError(std::string(label) + " ต้องเป็นตัวอักษรอังกฤษหรือตัวเลข 1–20 ตัว");
  }
  return value;
}

std::string BoxBillPaymentQr::reference3(std::string_view text) {
  std::string value = trimWhitespace(text);
  if (!value.empty() && !isAsciiAlphanumeric(value, 25)) {
    throw FormatError("เลขอ้างอิง 3 ต้องเป็นตัวอักษรอังกฤษหรือตัวเลข ไม่เกิน 25 ตัว");
  }
  return value;
}

std::string BoxBillPaymentQr::build(std::string_view billerId, std::string_view reference1, std::string_view reference2,
                                    std::string_view reference3) {
  // With the longest allowed inputs the account is 20 + 19 + 24 + 24 = 87 characters, which still
  // fits a two-digit length.
  std::string account =
      PromptPayQr::tlv("00", kBillPaymentAid) + PromptPayQr::tlv("01", billerId) + PromptPayQr::tlv("02", reference1);
  if (!reference2.empty()) account += PromptPayQr::tlv("03", reference2);
  // No amount is written, so one QR serves any bill total.
  MerchantQrFieldMap fields{{"00", "01"}, {"01", "11"}, {"30", account}, {"53", "764"}, {"58", "TH"}};
  if (!reference3.empty()) fields["62"] = PromptPayQr::tlv("07", reference3);
  return MerchantQr::encode(fields);
}

}  // namespace tamberlo

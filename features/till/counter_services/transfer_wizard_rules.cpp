/*
 * Holds the transfer wizard's rules apart from its widgets: the order of the steps, what each must
 * contain before it may be left, and the texts and JSON that describe it. The functions work on
 * the step and values passed in and keep no state beyond constant lists, so the page can call them
 * at any time. The step names and bank names also serve as keys for matching replies from the
 * customer display, so changing one affects more than what is shown.
 */
#include "features/till/counter_services/transfer_wizard_rules.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/shop_code.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/till/counter_services/shop_service_cart.hpp"
#include "services/bridge/transfer_name_keyboard.hpp"

namespace tamberlo {
namespace {

// The position must equal the enum value, because the next and previous lookups use that value as
// an index.
constexpr TransferStep kTransferSteps[] = {TransferStep::privacy, TransferStep::insertCard, TransferStep::phone,
                                           TransferStep::bank,    TransferStep::accountNo,  TransferStep::accountName,
                                           TransferStep::amount,  TransferStep::review,     TransferStep::confirmAgain};

// Characters as the user counts them: code points, not bytes.
size_t textLength(const std::string& text) {
  // In UTF-8 a byte of the form 10xxxxxx continues a character, so only the other bytes are
  // counted. Two Thai letters take six bytes and count as 2; a vowel or tone mark with its own
  // code point counts separately.
  return std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// Turns "1,250.50" into "1250.50".
std::string withoutCommas(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != ',') out += c;
  }
  return out;
}

}  // namespace

// The page asks for replies under this name and transferPayload() sends it as the field, so both
// sides of the exchange depend on the same spelling.
const char* toName(TransferStep step) {
  switch (step) {
    case TransferStep::privacy:
      return "privacy";
    case TransferStep::insertCard:
      return "insertCard";
    case TransferStep::phone:
      return "phone";
    case TransferStep::bank:
      return "bank";
    case TransferStep::accountNo:
      return "accountNo";
    case TransferStep::accountName:
      return "accountName";
    case TransferStep::amount:
      return "amount";
    case TransferStep::review:
      return "review";
    case TransferStep::confirmAgain:
      return "confirmAgain";
  }
  return "privacy";
}

// The position and the total are written into the texts, so adding or moving a step means editing
// them by hand.
const char* transferStepCaption(TransferStep step) {
  switch (step) {
    case TransferStep::privacy:
      return "1/9 ความเป็นส่วนตัว";
    case TransferStep::insertCard:
      return "2/9 อ่านบัตร";
    case TransferStep::phone:
      return "3/9 เบอร์ติดต่อ";
    case TransferStep::bank:
      return "4/9 เลือกธนาคาร";
    case TransferStep::accountNo:
      return "5/9 เลขบัญชี";
    case TransferStep::accountName:
      return "6/9 ชื่อบัญชี";
    case TransferStep::amount:
      return "7/9 จำนวนเงิน";
    case TransferStep::review:
      return "8/9 ตรวจสอบ";
    case TransferStep::confirmAgain:
      return "9/9 ยืนยันอีกครั้ง";
  }
  return "";
}

std::optional<TransferStep> nextTransferStep(TransferStep step) {
  const int index = static_cast<int>(step);
  // The last step has index 8 of 9 entries, so 8 + 1 reaches the end and the result is empty.
  // goNext() takes that as the sign to finish.
  if (index + 1 >= static_cast<int>(std::size(kTransferSteps))) return std::nullopt;
  return kTransferSteps[index + 1];
}

std::optional<TransferStep> previousTransferStep(TransferStep step) {
  const int index = static_cast<int>(step);
  if (index == 0) return std::nullopt;
  return kTransferSteps[index - 1];
}

bool isTransferFieldStep(TransferStep step) {
  return step == TransferStep::bank || step == TransferStep::accountNo || step == TransferStep::accountName ||
         step == TransferStep::amount;
}

// On these steps the customer answers yes or no, and the page shows accept and decline in place of
// Next.
bool isTransferConsentStep(TransferStep step) {
  return step == TransferStep::privacy || step == TransferStep::insertCard || step == TransferStep::review ||
         step == TransferStep::confirmAgain;
}

const std::vector<const char*>& transferPrivacyLines() {
  static const std::vector<const char*> lines{"ร้านเก็บชื่อ เลขบัตรประชาชน และเบอร์โทร เพื่อยืนยันตัวตนและหลักฐานโอนเงิน",
                                              "เก็บเป็นตัวอักษร ไม่เก็บรูปบัตร · ลบข้อมูลส่วนบุคคลเมื่อครบ 2 ปี",
                                              "ยอมรับเพื่อทำรายการต่อ · ไม่ยอมรับ = ยกเลิกทันที"};
  return lines;
}

// Built on first use and kept until the program ends, so the returned reference stays valid. The
// order is also the row order of the page's bank list.
const std::vector<std::string>& transferBanks() {
  static const std::vector<std::string> banks{"ธนาคารกรุงไทย",
                                              "ธนาคารกสิกรไทย",
                                              "ธนาคารไทยพาณิชย์",
                                              "ธนาคารกรุงเทพ",
                                              "ธนาคารกรุงศรีอยุธยา",
                                              "ธนาคารทหารไทยธนชาต",
                                              "ธนาคารออมสิน",
                                              "ธนาคารเพื่อการเกษตรและสหกรณ์การเกษตร",
                                              "ธนาคารซีไอเอ็มบีไทย",
                                              "ธนาคารยูโอบี",
                                              "ธนาคารแลนด์ แอนด์ เฮ้าส์",
                                              "พร้อมเพย์",
                                              "อื่น ๆ"};
  return banks;
}

// Compares the whole text exactly; a shortened name or an extra space does not match.
bool isTransferBank(const std::string& bank) {
  const auto& banks = transferBanks();
  return std::find(banks.begin(), banks.end(), bank) != banks.end();
}

double TransferValues::amount() const { return parseServiceAmount(amountText); }

// The name needs two characters after trimming. The number needs 13 digits with separators
// ignored, so "1-2345-67890-12-3" passes.
bool TransferValues::hasIdentity() const {
  return textLength(trimWhitespace(customerName)) >= 2 && digitsOnly(nationalId).size() == 13;
}

// Keeps the first digit and the last two: "1234567890123" becomes "1-xxxx-xxxxx-23". With fewer
// than five digits the digits are returned as they are.
std::string maskNationalId(const std::string& nationalId) {
  std::string digits = digitsOnly(nationalId);
  if (digits.size() < 5) return digits;
  return digits.substr(0, 1) + "-xxxx-xxxxx-" + digits.substr(digits.size() - 2);
}

// An empty result means the step may be left; otherwise the text is the notice for the cashier.
// Steps without a case, such as the bank step, are not refused.
std::optional<std::string> transferStepRefusal(TransferStep step, const TransferValues& values) {
  switch (step) {
    case TransferStep::insertCard:
      if (!values.hasIdentity()) return "อ่านบัตรหรือกรอกชื่อ/เลขบัตรก่อน";
      break;
    case TransferStep::phone:
      if (digitsOnly(values.phone).size() < 9) return "กรอกเบอร์ติดต่ออย่างน้อย 9 หลัก";
      break;
    case TransferStep::accountNo:
      if (textLength(trimWhitespace(values.accountNo)) < 4) return "กรอกเลขบัญชีให้ครบ";
      break;
    case TransferStep::accountName:
      if (textLength(trimWhitespace(values.accountName)) < 2) return "กรอกชื่อบัญชีปลายทาง";
      break;
    case TransferStep::amount:
      // Written as a negation so that a value that is not a number is refused along with zero and
      // negatives.
      if (!(values.amount() > 0)) return "กรอกจำนวนเงินที่โอน";
      break;
    default:
      break;
  }
  return std::nullopt;
}

// Two equal keys mean the same question is still on show, and the page then keeps its request id.
// A value left out here can change without renewing that id.
std::string transferSyncKey(TransferStep step, const TransferValues& values) {
  return std::string(toName(step)) + "|" + values.bank + "|" + values.accountNo + "|" + values.accountName + "|" +
         values.customerName + "|" + values.amountText;
}

// Builds the JSON for a field step, with the current value and what the display needs to offer a
// choice or a keyboard. The customer's name goes in, but the phone and national id do not.
std::string transferPayload(const std::string& requestId, TransferStep step, const TransferValues& values) {
  std::string value;
  switch (step) {
    case TransferStep::bank:
      value = values.bank;
      break;
    case TransferStep::accountNo:
      value = trimWhitespace(values.accountNo);
      break;
    case TransferStep::accountName:
      value = trimWhitespace(values.accountName);
      break;
    // Meant for the amount: commas and outer spaces are removed, but the text is not parsed, so an
    // unfinished entry is sent as typed.
    default:
      value = trimWhitespace(withoutCommas(values.amountText));
      break;
  }
  // ordered_json keeps the layouts in the order they are added, where the plain json type would
  // sort them by name.
  nlohmann::ordered_json keyboard = nlohmann::ordered_json::object();
  for (const auto& layout : transferNameKeyboard()) {
    keyboard[layout.name] = nlohmann::ordered_json::array({layout.rows[0], layout.rows[1], layout.rows[2]});
  }
  nlohmann::ordered_json payload;
  payload["requestId"] = requestId;
  payload["field"] = toName(step);
  payload["value"] = value;
  payload["bank"] = values.bank;
  payload["cardName"] = trimWhitespace(values.customerName);
  payload["nameKeyboard"] = keyboard;
  payload["banks"] = transferBanks();
  // dump() throws if a text is not valid UTF-8.
  return payload.dump();
}

}  // namespace tamberlo

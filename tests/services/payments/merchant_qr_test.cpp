/*
 * Runs the merchant QR code and its PromptPay, LINE Pay, Paotang and TrueMoney builders through
 * one large table. A QR text is a chain of fields, each a two-digit tag, a two-digit length and a
 * value, and some values hold such a chain themselves; field 63 closes the text with a checksum.
 * The table stores calls, and outcome turns a result or a refusal into text, so both are compared
 * in the same way. Where an input has more than one fault, the expected message also fixes the
 * order of the checks.
 */
#include "services/payments/merchant_qr.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "platform/time/format_error.hpp"
#include "services/payments/box_bill_payment_qr.hpp"
#include "services/payments/line_pay_box_qr.hpp"
#include "services/payments/paotang_bill_payment_qr.hpp"
#include "services/payments/promptpay_qr.hpp"
#include "services/payments/true_money_box_qr.hpp"

namespace tamberlo {
namespace {

constexpr const char* kIncomplete = "error: QR ไม่สมบูรณ์";
constexpr const char* kInvalid = "error: ข้อมูล QR ไม่ถูกต้อง";
constexpr const char* kBadCrc = "error: รหัสตรวจสอบ QR ไม่ถูกต้อง";
constexpr const char* kNotShopQr = "error: รองรับ QR รับชำระเงินบาทของร้านค้าเท่านั้น";
constexpr const char* kPromptPay =
    "00020101021229370016A000000677010111011300668976543215303764540550.005802TH6304CA13";
constexpr const char* kLinePayBiller = "013555400922041";
constexpr const char* kTrueMoneyBiller = "010554614953130";
// Twenty characters, the longest reference that is accepted, so the length of its sub-field is 20.
constexpr const char* kLinePayRef1 = "LPM12345678901234567";

std::string tlv(std::string_view tag, std::string_view value) { return PromptPayQr::tlv(tag, value); }

// A text in any field order with a right CRC, for what encode cannot write.
std::string withCrc(std::string body) {
  // The tag and length of the checksum field are part of what the checksum covers, so they are
  // added before it is computed.
  body += "6304";
  return body + MerchantQr::crc(body);
}

std::string billPayment(std::string_view biller, std::string_view ref1, std::string_view ref2) {
  // Sub-field 03 is left out when reference 2 is empty, and not written with length 00.
  return tlv("00", BoxBillPaymentQr::kBillPaymentAid) + tlv("01", biller) + tlv("02", ref1) +
         (ref2.empty() ? "" : tlv("03", ref2));
}

// The LINE Pay box QR as its provider writes it: 58 before 53, a merchant
// name, and an extra sub-field beside reference 3.
std::string providerLinePayQr() {
  return withCrc(tlv("00", "01") + tlv("01", "11") + tlv("30", billPayment(kLinePayBiller, kLinePayRef1, "LINEPay")) +
                 tlv("58", "TH") + tlv("53", "764") + tlv("59", "ร้านป้าแดง") +
                 tlv("62", tlv("05", "X1") + tlv("07", "T1")));
}

std::string joined(const std::vector<MerchantQrField>& fields) {
  std::string out;
  for (const auto& f : fields) out += (out.empty() ? "" : " ") + f.tag + "=" + f.value;
  return out;
}

std::string outcome(const std::function<std::string()>& call) {
  // Only a FormatError becomes text. Another exception would leave the function and fail the whole
  // test, so a case cannot expect one by mistake.
  try {
    return call();
  } catch (const FormatError& e) {
    return "error: " + e.message();
  }
}

// The fields but the CRC.
std::string body(std::string_view text) {
  auto fields = MerchantQr::parse(text);
  // parse refuses a text that does not end in a checksum field, empty text included, so there is a
  // last field to remove and it is the checksum.
  fields.pop_back();
  return joined(fields);
}

std::function<std::string()> parsed(std::string text) {
  // The text is captured by value because the call runs later, when the parameter is gone.
  return [=] { return joined(MerchantQr::parse(text)); };
}

std::string tags(std::string_view text) {
  std::string out;
  // A space follows each tag, the last one too, so the expected texts end in a space.
  for (const auto& f : MerchantQr::parse(text)) out += f.tag + " ";
  return out;
}

struct QrCase {
  const char* name;
  // Kept as a call and not as a result, so that a refusal is thrown inside outcome and not while
  // the table is being built.
  std::function<std::string()> call;
  std::string expected;
};

TEST(MerchantQrTest, ParsesChecksAndWrites) {
  std::string lowerCrc = kPromptPay;
  lowerCrc.replace(lowerCrc.size() - 4, 4, "ca13");
  std::string changed = kPromptPay;
  // Position 40 is the first character of the proxy value inside field 29. Tags and lengths stay
  // intact, so only the checksum can notice the change.
  changed[40] = '9';
  const std::string baht = tlv("00", "01") + tlv("01", "11") + tlv("29", tlv("00", "A000000677010111"));
  // The shop name is ten characters but thirty bytes in UTF-8, so an encode and a parse that
  // counted length differently would cut it or run past its end. It is read at index 4, after 00,
  // 29, 53 and 58.
  const std::string thaiName = MerchantQr::encode(
      {{"00", "01"}, {"29", "0016A000000677010111"}, {"53", "764"}, {"58", "TH"}, {"59", "ร้านป้าแดง"}});
  // Reading goes from left to right. Fewer than four characters left cannot hold a tag and a
  // length, so "000" is incomplete, while "000501" announces five characters, has two, and is
  // invalid. In "000201000201630" the second 00 is met before the short tail 630, so the repeat
  // decides the message. Empty text has nothing to read and fails at the checksum. The currency,
  // country and template rows carry a right checksum, so it is the shop check that refuses them.
  const QrCase cases[] = {
      {"promptpay payload", [] { return tags(kPromptPay); }, "00 01 29 53 54 58 63 "},
      {"lower-case crc", [=] { return MerchantQr::parse(lowerCrc).back().value; }, "ca13"},
      {"changed character", parsed(changed), kBadCrc},
      {"empty text", parsed(""), kBadCrc},
      {"one character", parsed("0"), kIncomplete},
      {"three characters", parsed("000"), kIncomplete},
      {"short tail", parsed(std::string(kPromptPay) + "63"), kIncomplete},
      {"tag not digits", parsed("0A0201" + std::string(kPromptPay).substr(6)), kInvalid},
      {"length not digits", parsed("00x201"), kInvalid},
      {"value past the end", parsed("000501"), kInvalid},
      {"repeated tag before a short tail", parsed("000201000201630"), kInvalid},
      {"no crc field", parsed(tlv("00", "01") + tlv("53", "764")), kBadCrc},
      {"crc of 3 characters", parsed(tlv("00", "01") + tlv("63", "ABC")), kBadCrc},
      {"currency 840", parsed(withCrc(baht + tlv("53", "840") + tlv("58", "TH"))), kNotShopQr},
      {"country US", parsed(withCrc(baht + tlv("53", "764") + tlv("58", "US"))), kNotShopQr},
      {"neither 29 nor 30", parsed(withCrc(tlv("00", "01") + tlv("26", "0002AB") + tlv("53", "764") + tlv("58", "TH"))),
       kNotShopQr},
      {"bill payment accepted", [] { return tags(BoxBillPaymentQr::build(kLinePayBiller, "A1", "", "")); },
       "00 01 30 53 58 63 "},
      {"thai name counted in characters", [=] { return MerchantQr::parse(thaiName)[4].value; }, "ร้านป้าแดง"},
      {"encode in ascending order",
       [] {
         MerchantQrFieldMap map;
         map["58"] = "TH";
         map["29"] = "0016A000000677010111";
         map["05"] = "REF";
         map["53"] = "764";
         map["00"] = "01";
         // A checksum handed in by the caller is not used: tags parses the result, and parse would
         // refuse a wrong one. The other keys are set out of order to show that encode sorts them.
         map["63"] = "FFFF";
         return tags(MerchantQr::encode(map));
       },
       "00 05 29 53 58 63 "},
      {"re-encode reproduces",
       [] {
         return std::string(MerchantQr::encode({{"00", "01"},
                                                {"01", "12"},
                                                {"29", "0016A00000067701011101130066897654321"},
                                                {"53", "764"},
                                                {"54", "50.00"},
                                                {"58", "TH"}}));
       },
       kPromptPay},
      {"encode value too long",
       [] {
         // A length has two digits, so 99 characters is the most a value can hold.
         return MerchantQr::encode({{"00", "01"}, {"29", std::string(100, 'A')}, {"53", "764"}, {"58", "TH"}});
       },
       "error: ข้อมูล QR ยาวเกินไป"},
      {"encode not a shop qr",
       [] {
         return MerchantQr::encode({{"00", "01"}, {"29", "0002AB"}, {"53", "840"}});
       },
       kNotShopQr},
      {"withAmount replaces 54 and makes it dynamic",
       [] {
         // Starts as a fixed QR with 01=11 and 10.00. Setting 1234.5 turns 01 into 12, replaces
         // field 54 in place of adding a second one, and writes two decimals.
         const std::string fixed = MerchantQr::encode({{"00", "01"},
                                                       {"01", "11"},
                                                       {"29", "0016A000000677010111"},
                                                       {"53", "764"},
                                                       {"54", "10.00"},
                                                       {"58", "TH"}});
         return body(MerchantQr::withAmount(fixed, 1234.5));
       },
       "00=01 01=12 29=0016A000000677010111 53=764 54=1234.50 58=TH"},
      {"withAmount checks the amount first", [] { return MerchantQr::withAmount("x", 0); }, "error: ยอดชำระไม่ถูกต้อง"},
      {"withAmount of bad text", [] { return MerchantQr::withAmount("x", 5); }, kIncomplete},
      {"line pay same qr unchanged",
       [] {
         // Reference 3 is trimmed to T1, which the current text already holds, so that text comes
         // back as it was. Writing it anew would put 53 before 58 and change what the provider
         // made.
         return std::string(LinePayBoxQr::build(kLinePayBiller, providerLinePayQr(), kLinePayRef1, "LINEPay", " T1 ") ==
                                    providerLinePayQr()
                                ? "unchanged"
                                : "changed");
       },
       "unchanged"},
      {"line pay new reference 3 keeps the rest",
       [] { return body(LinePayBoxQr::build(kLinePayBiller, providerLinePayQr(), kLinePayRef1, "LINEPay", "T2")); },
       "00=01 01=11 30=0016A000000677010112011501355540092204102"
       "20" +
           std::string(kLinePayRef1) + "0307LINEPay 53=764 58=TH 59=ร้านป้าแดง 62=0502X10702T2"},
      {"line pay reference 3 removed drops 62 only when empty",
       [] { return tags(LinePayBoxQr::build(kLinePayBiller, providerLinePayQr(), kLinePayRef1, "LINEPay", "")); },
       "00 01 30 53 58 59 62 63 "},
      {"line pay reference 3 removed drops a 62 left empty",
       [] {
         // Here field 62 holds reference 3 and nothing else, so removing it leaves the field empty
         // and it goes. In the provider's QR above, sub-field 05 remains and keeps field 62 alive.
         const std::string current = BoxBillPaymentQr::build(kLinePayBiller, kLinePayRef1, "LINEPay", "T1");
         return tags(LinePayBoxQr::build(kLinePayBiller, current, kLinePayRef1, "LINEPay", ""));
       },
       "00 01 30 53 58 63 "},
      {"line pay other biller builds new",
       [] { return tags(LinePayBoxQr::build("123456789012345", providerLinePayQr(), kLinePayRef1, "LINEPay", "T1")); },
       "00 01 30 53 58 62 63 "},
      {"line pay checks reference 1 first", [] { return LinePayBoxQr::build("12", "", "", "", "ก"); },
       "error: เลขอ้างอิง 1 ต้องเป็นตัวอักษรอังกฤษหรือตัวเลข 1–20 ตัว"},
      {"line pay bad biller", [] { return LinePayBoxQr::build("12", "", "A", "", ""); },
       "error: Biller ID ต้องเป็นเลข 15 หลัก"},
      {"line pay bad reference 3",
       [] { return LinePayBoxQr::build(kLinePayBiller, "", "A", "", std::string(26, '1')); },
       "error: เลขอ้างอิง 3 ต้องเป็นตัวอักษรอังกฤษหรือตัวเลข ไม่เกิน 25 ตัว"},
      {"line pay read", [] { return LinePayBoxQr::read(providerLinePayQr()).value_or("nothing"); }, kLinePayRef1},
      {"line pay read of promptpay", [] { return LinePayBoxQr::read(kPromptPay).value_or("nothing"); }, "nothing"},
      {"line pay reference 3", [] { return LinePayBoxQr::readReference3(providerLinePayQr()).value_or("nothing"); },
       "T1"},
      {"line pay additional of garbage", [] { return std::to_string(LinePayBoxQr::additional("00").fields().size()); },
       "0"},
      {"paotang without wallet and reference 3",
       [] { return body(PaotangBillPaymentQr::build(kTrueMoneyBiller, "SHOP1", " ", "")); },
       "00=01 01=11 30=0016A00000067701011201150105546149531300205SHOP1 53=764 58=TH"},
      {"paotang no 62", [] { return tags(PaotangBillPaymentQr::build(kTrueMoneyBiller, "SHOP1", "", "")); },
       "00 01 30 53 58 63 "},
      {"paotang reference 3",
       [] {
         return PaotangBillPaymentQr::readReference3(PaotangBillPaymentQr::build(kTrueMoneyBiller, "S", "W", "T9"));
       },
       "T9"},
      {"paotang first 07",
       [] {
         // With two 07 sub-fields the first one counts here, unlike MerchantQrSubFields, where the
         // later value wins.
         return PaotangBillPaymentQr::readReference3(withCrc(tlv("00", "01") + tlv("30", "0002AB") + tlv("53", "764") +
                                                             tlv("58", "TH") + tlv("62", "0701A0701B")));
       },
       "A"},
      {"paotang reference 3 of garbage", [] { return PaotangBillPaymentQr::readReference3("6304"); }, ""},
      {"paotang wallet label", [] { return PaotangBillPaymentQr::build(kTrueMoneyBiller, "S", "ถุง", ""); },
       "error: รหัสธุรกรรมถุงเงิน ต้องเป็นตัวอักษรอังกฤษหรือตัวเลข 1–20 ตัว"},
      {"true money read",
       [] {
         // Reading swaps the leading letter for digits: M followed by 19 digits becomes 01 and
         // those digits, and S followed by 19 digits becomes 30 and those digits.
         const auto codes = TrueMoneyBoxQr::read(
             TrueMoneyBoxQr::build(kTrueMoneyBiller, "M1234567890123456789", "S9876543210987654321"));
         return codes ? codes->first + "," + codes->second : "nothing";
       },
       "011234567890123456789,309876543210987654321"},
      {"true money merchant of 18 digits",
       [] {
         // One digit short of the 19 that read needs. build still accepts it as a reference, so
         // only reading gives nothing.
         const auto codes = TrueMoneyBoxQr::read(
             TrueMoneyBoxQr::build(kTrueMoneyBiller, "M123456789012345678", "S9876543210987654321"));
         return std::string(codes ? "codes" : "nothing");
       },
       "nothing"},
      {"true money other biller",
       [] {
         // The codes are well formed, but the biller is not the TrueMoney one, so read does not
         // take the QR as its own.
         return std::string(
             TrueMoneyBoxQr::read(TrueMoneyBoxQr::build(kLinePayBiller, "M1234567890123456789", "S9876543210987654321"))
                 ? "codes"
                 : "nothing");
       },
       "nothing"},
      {"true money branch required", [] { return TrueMoneyBoxQr::build(kTrueMoneyBiller, "M1", ""); },
       "error: รหัสสาขา ต้องเป็นตัวอักษรอังกฤษหรือตัวเลข 1–20 ตัว"},
      {"true money merchant checked before biller", [] { return TrueMoneyBoxQr::build("x", "", ""); },
       "error: รหัสร้านค้า ต้องเป็นตัวอักษรอังกฤษหรือตัวเลข 1–20 ตัว"},
      {"reference of 21", [] { return BoxBillPaymentQr::reference(std::string(21, 'A'), "เลขอ้างอิง 1"); },
       "error: เลขอ้างอิง 1 ต้องเป็นตัวอักษรอังกฤษหรือตัวเลข 1–20 ตัว"},
      {"reference of 20 trimmed", [] { return BoxBillPaymentQr::reference(" " + std::string(20, 'A') + " ", "x"); },
       std::string(20, 'A')},
      {"reference with a thai letter", [] { return BoxBillPaymentQr::reference("AB ก", "เลขอ้างอิง 2", true); },
       "error: เลขอ้างอิง 2 ต้องเป็นตัวอักษรอังกฤษหรือตัวเลข 1–20 ตัว"},
      {"optional empty reference", [] { return BoxBillPaymentQr::reference("  ", "x", true); }, ""},
      {"required empty reference", [] { return BoxBillPaymentQr::reference("", "x"); },
       "error: x ต้องเป็นตัวอักษรอังกฤษหรือตัวเลข 1–20 ตัว"},
      {"biller trimmed", [] { return BoxBillPaymentQr::biller(" 013555400922041 "); }, kLinePayBiller},
      {"biller of 14", [] { return BoxBillPaymentQr::biller("01355540092204"); }, "error: Biller ID ต้องเป็นเลข 15 หลัก"},
      {"box read of promptpay", [] { return std::to_string(BoxBillPaymentQr::read(kPromptPay).fields().size()); }, "0"},
      {"box read of a bad template",
       [] {
         // The sub-field announces 16 characters and only 14 follow. The outer checksum is right,
         // so the text parses, and read answers the broken template with no fields in place of an
         // error.
         return std::to_string(BoxBillPaymentQr::read(withCrc(tlv("00", "01") + tlv("30", "0016A0000006770101") +
                                                              tlv("53", "764") + tlv("58", "TH")))
                                   .fields()
                                   .size());
       },
       "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.call), c.expected) << c.name;
}

TEST(MerchantQrTest, SubFieldRepeatReplacesInPlace) {
  // The second 07 overwrites the value of the first but keeps its place, so B is written before 05
  // and not after it.
  const auto sub = MerchantQrSubFields::read("0701A0502XY0701B");
  EXPECT_EQ(sub.write(), "0701B0502XY");
}

}  // namespace
}  // namespace tamberlo

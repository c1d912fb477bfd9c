/*
 * Holds readSaleText, which reads a sale straight from text, to the results of Sale::fromJson on
 * the same text parsed by the JSON library. Each case starts as one full sale, altered as a JSON
 * value through edited() or as raw text through replaced(), or is a short text of its own.
 * referenceReading() gives the expected outcome, either the sale written back or a refusal. Both
 * readers must then agree on whether the text is accepted and on the exact JSON written back, so a
 * change to the rules of one has to be made in the other.
 */
#include "domain/models/sale/sale_document.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// A bill with every optional field set, as a year of stored sales may hold.
Json fullSaleJson() {
  // No field is left empty, zero or false, so a reader that skips one gives a different written
  // sale.
  const auto info = std::make_shared<const SaleReturnInfo>(SaleReturnInfo{.sourceSaleId = "s0",
                                                                          .sourceReceiptNo = "260301010001",
                                                                          .reason = "ชำรุด",
                                                                          .requestHash = "h1",
                                                                          .sourceDate = DateTime::local(2026, 3, 1, 9),
                                                                          .originalNetCents = 20000,
                                                                          .previousCreditNetCents = 500,
                                                                          .creditNetCents = 1500,
                                                                          .taxDocument = true,
                                                                          .issuerName = "ร้านสมใจ",
                                                                          .issuerAddress = "กรุงเทพฯ",
                                                                          .issuerTaxId = "0105556000000",
                                                                          .issuerBranch = "00000",
                                                                          .caseId = "c1",
                                                                          .paymentReference = "r1",
                                                                          .restockLineIds = {"l1"}});
  // The second line and the second payment set only a few fields, so unset ones are covered too.
  // The amounts agree with each other: 10 * 1.5 + 5 * 2 = 25, less 1 is 24, paid as 20 + 4. In
  // edc, "b" stands before "a" so that a reader which sorts keys shows up in the comparison.
  const Sale sale{.id = "s1",
                  .receiptNo = "260305010001",
                  .storeId = "0812345678",
                  .soldBy = "สมชาย",
                  .createdAt = DateTime::local(2026, 3, 5, 10, 15, 0, 123),
                  .lines = {{.lineId = "l1",
                             .productId = "p_1",
                             .name = "น้ำดื่ม",
                             .unitPrice = 10,
                             .qty = 1.5,
                             .unit = "ขวด",
                             .barcode = "885",
                             .categoryId = "c",
                             .byWeight = true,
                             .discount = 1,
                             .listPrice = 12,
                             .vatExempt = true,
                             .serviceVatAmount = 0.5,
                             .unitCost = 7,
                             .costBasisUnitPrice = 9,
                             .imageUrl = "u",
                             .packOfId = "p_0",
                             .packQty = 6},
                            {.lineId = "l2", .productId = "p_2", .name = "ขนม", .unitPrice = 5, .qty = 2}},
                  .subtotal = 25,
                  .discount = 1,
                  .vatAmount = 1.5,
                  .total = 24,
                  .payments = {{.method = PaymentMethod::card,
                                .amount = 20,
                                .label = "บัตร",
                                .edc = Json{{"terminal", "T1"}, {"trace", 12}, {"nested", {{"b", 1}, {"a", -2.5}}}}},
                               {.method = PaymentMethod::cash, .amount = 4}},
                  .change = 0,
                  .memberId = "m1",
                  .memberPhone = "0811111111",
                  .memberName = "สมหญิง",
                  .memberPointsEarned = 2,
                  .memberPointsBalance = 40,
                  .status = SaleStatus::voided,
                  .cancelReason = "ผิด",
                  .cancelledAt = DateTime::local(2026, 3, 5, 11),
                  .buyerName = "บริษัท",
                  .buyerTaxId = "123",
                  .buyerAddress = "ที่อยู่",
                  .buyerPhone = "02",
                  .cloudSynced = true,
                  .stockApplied = true,
                  .receiptPrinted = true,
                  .printPromptPayQr = false,
                  .printTransferQr = true,
                  .merchantReceiptQrs = {"qr1"},
                  .receiptImageQrChannelIds = {"ch1"},
                  .courierId = "k1",
                  .courierName = "ไรเดอร์",
                  .deliveryCommission = 3,
                  .issuedCouponCode = "C1",
                  .issuedCouponDiscount = 10,
                  .issuedCouponExpiresAt = DateTime::local(2026, 4, 1),
                  .issuedCouponRedeemMin = 100,
                  .redeemedCouponCode = "C0",
                  .returnInfo = info,
                  .returnedQuantities = {{"l1", 1}, {"l2", 0.5}},
                  .refundDocumentIds = {"s9"}};
  return sale.toJson();
}

// Every call builds a new sale, so an edit cannot leak into another case.
std::string edited(const std::function<void(Json&)>& edit) {
  Json json = fullSaleJson();
  edit(json);
  return json.dump();
}

// The text with its first `from` replaced by `to`, for forms the JSON
// library never writes (repeated keys, escapes, numbers as typed).
std::string replaced(std::string from, std::string to) {
  // The dump is compact and writes whole doubles with a decimal, so the text searched for must
  // look like "total":24.0, without spaces. The opening quote in such a text keeps it from
  // matching inside "subtotal".
  std::string text = fullSaleJson().dump();
  const size_t at = text.find(from);
  // Without this check, a search text that no longer matches would leave the sale unaltered and
  // the case would test nothing.
  if (at == std::string::npos) throw std::logic_error("no " + from + " in the sale");
  return text.replace(at, from.size(), to);
}

// What Sale::fromJson gives for the text read by the JSON library itself.
std::optional<std::string> referenceReading(const std::string& text) {
  // The last argument turns exceptions off, so malformed text gives a discarded value, which is
  // not an object and is refused on the next line.
  const Json json = Json::parse(text, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  try {
    // The result is compared as written JSON instead of with ==, because equality can ignore
    // fields, as it does for cart lines.
    return Sale::fromJson(json).toJson().dump();
  } catch (...) {
    // Any exception counts as a refusal. Reading can throw more than one type, for instance one
    // for a wrong JSON type and another for a malformed date.
    return std::nullopt;
  }
}

// The refused flag is the outcome written down by hand, independent of both readers.
struct DocumentCase {
  const char* name;
  std::string text;
  bool refused;
};

// Wrong types are not all treated alike. A number in merchantReceiptQrs refuses the sale, but
// receiptImageQrChannelIds may hold mixed values. returnInfo or edc may be text, yet payments may
// not. An unreadable cancelledAt text is accepted, while the same text in createdAt, or a number
// in cancelledAt, is refused.
TEST(SaleDocument, ReadsEveryRowAsSaleFromJsonDoes) {
  // The raw number cases mark the limits: points from 9223372036854775808 up do not fit a signed
  // 64-bit integer and are refused, 9.2e18 still fits. A total of 1e400 overflows a double and is
  // refused, while 1e-400 is accepted. The library reads -0 as an integer, which has no sign on
  // zero, but -0.0 as a double that keeps it. For a repeated key the last value decides, so a
  // wrong first value does no harm. A leading byte order mark is skipped.
  const std::vector<DocumentCase> cases = {
      {"every field set", fullSaleJson().dump(), false},
      {"keys in reverse order", edited([](Json& j) {
         // The order of insertion is kept, so filling a new object from the reversed key list
         // really changes the text. Readers may not depend on the order of the keys.
         Json reversed = Json::object();
         std::vector<std::string> keys;
         // Inserting at the front builds the list back to front.
         for (const auto& item : j.items()) keys.insert(keys.begin(), item.key());
         for (const auto& key : keys) reversed[key] = j[key];
         j = reversed;
       }),
       false},
      {"optional keys missing", edited([](Json& j) {
         // These keys may be absent at the top level; id, storeId, lines and total are tested as
         // required further down.
         for (const char* key : {"receiptNo", "discount", "vatAmount", "change", "status", "memberId", "cloudSynced",
                                 "returnInfo", "returnedQuantities"}) {
           j.erase(key);
         }
         // The nested objects have optional keys too: a payment may lack its method and edc, and a
         // line its unit.
         j["payments"][0].erase("edc");
         j["lines"][0].erase("unit");
         j["payments"][0].erase("method");
       }),
       false},
      {"optional keys null", edited([](Json& j) {
         // Null is accepted for these keys, even for payments, where a value of the wrong type is
         // refused.
         for (const char* key : {"receiptNo", "discount", "payments", "memberPointsEarned", "returnInfo",
                                 "returnedQuantities", "refundDocumentIds", "printPromptPayQr"}) {
           j[key] = nullptr;
         }
       }),
       false},
      {"id missing", edited([](Json& j) { j.erase("id"); }), true},
      {"storeId null", edited([](Json& j) { j["storeId"] = nullptr; }), true},
      {"lines missing", edited([](Json& j) { j.erase("lines"); }), true},
      {"total missing", edited([](Json& j) { j.erase("total"); }), true},
      {"line qty missing", edited([](Json& j) { j["lines"][1].erase("qty"); }), true},
      {"payment amount missing", edited([](Json& j) { j["payments"][1].erase("amount"); }), true},
      {"return reason missing", edited([](Json& j) { j["returnInfo"].erase("reason"); }), true},
      {"id a number", edited([](Json& j) { j["id"] = 7; }), true},
      {"total as text", edited([](Json& j) { j["total"] = "24"; }), true},
      {"flag as number", edited([](Json& j) { j["cloudSynced"] = 1; }), true},
      {"lines an object", edited([](Json& j) { j["lines"] = Json::object(); }), true},
      {"a line not an object", edited([](Json& j) { j["lines"].push_back("l3"); }), true},
      {"payments as text", edited([](Json& j) { j["payments"] = "cash"; }), true},
      {"points as text", edited([](Json& j) { j["memberPointsEarned"] = "2"; }), true},
      {"points with a fraction", edited([](Json& j) { j["memberPointsEarned"] = -2.7; }), false},
      {"a QR not text", edited([](Json& j) { j["merchantReceiptQrs"].push_back(1); }), true},
      {"channel ids mixed", edited([](Json& j) {
         // The list mixes a number, a text and a null, and the sale is still accepted. What
         // remains of the list must match in both readers.
         j["receiptImageQrChannelIds"] = {1, "ch2", nullptr};
       }),
       false},
      {"returned quantity as text", edited([](Json& j) { j["returnedQuantities"]["l1"] = "1"; }), true},
      {"returned quantities a list", edited([](Json& j) { j["returnedQuantities"] = {1}; }), true},
      {"return info as text", edited([](Json& j) { j["returnInfo"] = "r"; }), false},
      {"return cents with a fraction", edited([](Json& j) { j["returnInfo"]["creditNetCents"] = 15.9; }), false},
      {"tax document as text", edited([](Json& j) { j["returnInfo"]["taxDocument"] = "true"; }), false},
      {"edc as text", edited([](Json& j) { j["payments"][0]["edc"] = "T1"; }), false},
      {"unknown method and status", edited([](Json& j) {
         // Names that match no known method or status do not refuse the sale.
         j["payments"][0]["method"] = "barter";
         j["status"] = "lost";
       }),
       false},
      {"created at not a date", edited([](Json& j) { j["createdAt"] = "yesterday"; }), true},
      {"cancelled at not a date", edited([](Json& j) { j["cancelledAt"] = "yesterday"; }), false},
      {"cancelled at a number", edited([](Json& j) { j["cancelledAt"] = 5; }), true},
      {"extra keys", edited([](Json& j) {
         // The unknown key holds objects and lists inside each other, so a reader has to skip the
         // whole value to find the next key. Unknown keys are also placed inside a line and inside
         // returnInfo.
         j["note"] = {{"deep", {1, 2, {{"x", nullptr}}}}};
         j["lines"][0]["colour"] = "แดง";
         j["returnInfo"]["extra"] = true;
       }),
       false},
      {"escaped Thai and an emoji",
       replaced("\"soldBy\":\"สมชาย\"", R"("soldBy":"\u0e2a\u0e21 \ud83d\ude00 \"q\" \\")"), false},
      {"a lone surrogate", replaced("\"soldBy\":\"สมชาย\"", R"("soldBy":"\ud800")"), true},
      {"a control character escaped", replaced("\"soldBy\":\"สมชาย\"", R"("soldBy":"a\u0000b\n")"), false},
      {"repeated key, last value wins", replaced("\"total\":24.0", R"("total":"x","total":24.5)"), false},
      {"repeated key, last value wrong", replaced("\"total\":24.0", R"("total":24.5,"total":"x")"), true},
      {"repeated key, last value null", replaced("\"memberId\":\"m1\"", R"("memberId":"m1","memberId":null)"), false},
      {"repeated returned quantity", replaced("\"l1\":1.0", R"("l1":"x","l1":3)"), false},
      {"repeated edc key", replaced("\"terminal\":\"T1\"", R"("terminal":"T1","terminal":"T2")"), false},
      {"integer amounts", replaced("\"total\":24.0", R"("total":24)"), false},
      {"points beyond 63 bits", replaced("\"memberPointsEarned\":2", R"("memberPointsEarned":9223372036854775808)"),
       true},
      {"points at 64 bits", replaced("\"memberPointsEarned\":2", R"("memberPointsEarned":18446744073709551615)"), true},
      {"points beyond 64 bits", replaced("\"memberPointsEarned\":2", R"("memberPointsEarned":99999999999999999999)"),
       true},
      {"points far beyond", replaced("\"memberPointsEarned\":2", R"("memberPointsEarned":1e300)"), true},
      {"total beyond doubles", replaced("\"total\":24.0", R"("total":1e400)"), true},
      {"total minus zero", replaced("\"total\":24.0", R"("total":-0)"), false},
      {"total minus zero point zero", replaced("\"total\":24.0", R"("total":-0.0)"), false},
      {"total with exponent", replaced("\"total\":24.0", R"("total":2.4E1)"), false},
      {"total below doubles", replaced("\"total\":24.0", R"("total":1e-400)"), false},
      {"points just inside 64 bits", replaced("\"memberPointsEarned\":2", R"("memberPointsEarned":9.2e18)"), false},
      {"points beyond 64 bits below zero", replaced("\"memberPointsEarned\":2", R"("memberPointsEarned":-1e20)"), true},
      {"points with an exponent", replaced("\"memberPointsEarned\":2", R"("memberPointsEarned":1.5e3)"), false},
      {"a byte that is no UTF-8", replaced("\"soldBy\":\"สมชาย\"", "\"soldBy\":\"\xff\""), true},
      {"a byte order mark first", "\xEF\xBB\xBF" + fullSaleJson().dump(), false},
      {"not an object", "[1,2]", true},
      {"text", "\"sale\"", true},
      {"not JSON", "{\"id\":", true},
      {"trailing text", fullSaleJson().dump() + " x", true},
      {"empty", "", true},
  };
  for (const auto& c : cases) {
    // Adds the case name to any failure reported in this pass, since all cases share the same
    // checks.
    SCOPED_TRACE(c.name);
    const std::optional<std::string> expected = referenceReading(c.text);
    // Checks the reference itself against the hand-written flag. Otherwise both readers could
    // start refusing or accepting the same text and still agree.
    EXPECT_EQ(!expected, c.refused);
    const std::optional<Sale> read = readSaleText(c.text);
    // A mismatch ends the test here, and the cases after it do not run. It also ensures that
    // expected holds a value when it is dereferenced below.
    ASSERT_EQ(read.has_value(), expected.has_value());
    // Comparing the text covers key order, number form and the sign of zero as well as the values.
    if (read) EXPECT_EQ(read->toJson().dump(), *expected);
  }
}

}  // namespace
}  // namespace tamberlo

/*
 * Pins down how a Sale is written to and read from JSON, and the rules computed from it: tax
 * filing, retail total, bill editing, cost reversal, coupons, copying and equality. Sales come
 * from two builders, one plain and one with the optional data filled in, or from a minimal stored
 * object; a test changes a few fields and compares the outcome. The round trips compare dumped
 * text, so key order and number format count as much as values. Builders return fresh objects, so
 * tests share nothing but the constant key list.
 */
#include "domain/models/sale/sale.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "domain/models/common/json_error.hpp"
#include "platform/time/format_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// ordered_json keeps insertion order, so the returned list shows the order in which toJson wrote
// the keys. Comparing it catches a moved key as well as a missing one.
std::vector<std::string> saleJsonKeys(const Json& json) {
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  return keys;
}

// These keys are written even when the sale has no value for them; memberPointsEarned, for
// example, is then null. Order is part of the expectation, and the conditional keys come after
// this block. A new fixed key in toJson needs an entry here at the same position.
const std::vector<std::string> kFixedKeys = {
    "id",
    "storeId",
    "soldBy",
    "createdAt",
    "lines",
    "subtotal",
    "discount",
    "vatAmount",
    "total",
    "payments",
    "change",
    "receiptNo",
    "memberId",
    "memberPhone",
    "memberName",
    "memberPointsEarned",
    "memberPointsBalance",
    "status",
    "cancelReason",
    "cancelledAt",
    "buyerName",
    "buyerTaxId",
    "buyerAddress",
    "buyerPhone",
    "cloudSynced",
    "stockApplied",
    "receiptPrinted",
};

// productId also fills name, so a case picks goods or a service with one argument: ids starting
// with "svc_" act as services in these tests.
CartLine line(const char* id, const char* productId, double unitPrice, double qty, bool vatExempt = false) {
  return {.lineId = id,
          .productId = productId,
          .name = productId,
          .unitPrice = unitPrice,
          .qty = qty,
          .vatExempt = vatExempt};
}

// The amounts agree with each other: 2 at 100 gives a subtotal and total of 200, paid by one cash
// payment of 200. Nothing recalculates them, so a test that replaces the lines must also set
// whatever totals and payments it depends on.
Sale plainSale() {
  return {.id = "s1",
          .receiptNo = "260305010001",
          .storeId = "0812345678",
          .soldBy = "สมชาย",
          .createdAt = DateTime::local(2026, 3, 5, 10, 15, 0, 123),
          .lines = {line("l1", "p_1", 100, 2)},
          .subtotal = 200,
          .total = 200,
          .payments = {{.method = PaymentMethod::cash, .amount = 200}}};
}

// Only the restock list varies between callers. It is taken by value and moved in, so a braced
// list can be passed directly.
SaleReturnInfo returnInfo(std::vector<std::string> restock) {
  return {.sourceSaleId = "s0",
          .sourceReceiptNo = "260304010009",
          .reason = "ชำรุด",
          .requestHash = "h",
          .sourceDate = DateTime::local(2026, 3, 4, 9),
          .originalNetCents = 18692,
          .creditNetCents = 9346,
          .taxDocument = true,
          .issuerName = "ร้าน",
          .issuerBranch = "00000",
          .restockLineIds = std::move(restock)};
}

// Sets the conditional fields as well as the nullable fixed ones, so a round trip covers each
// expected key. The totals stay as plainSale made them and don't match the added line, so this
// sale suits JSON, copy and equality checks, not arithmetic.
Sale fullSale() {
  Sale s = plainSale();
  s.lines.push_back(line("l2", "svc_fee_transfer", 15, 1));
  s.lines.back().costBasisUnitPrice = 10;
  s.discount = 5.5;
  s.vatAmount = 13.08;
  s.payments.push_back({.method = PaymentMethod::card,
                        .amount = 10,
                        .label = "EDC",
                        .edc = Json::parse(R"({"ref":"R1","amount":1000})")});
  s.change = 0.5;
  s.memberId = "m_1";
  s.memberPhone = "0899999999";
  s.memberName = "สมหญิง";
  s.memberPointsEarned = 2;
  s.memberPointsBalance = 120;
  s.status = SaleStatus::voided;
  s.cancelReason = "ลูกค้ายกเลิก";
  // The last argument is 5 microseconds, which makes toJson write six fraction digits. A time with
  // whole milliseconds, like createdAt, gets three.
  s.cancelledAt = DateTime::utc(2026, 3, 5, 4, 0, 0, 0, 5);
  s.buyerName = "บริษัท";
  s.buyerTaxId = "0105551234567";
  s.buyerAddress = "สำนักงานใหญ่\nกทม";
  s.buyerPhone = "021234567";
  s.cloudSynced = true;
  s.stockApplied = true;
  s.receiptPrinted = true;
  s.printPromptPayQr = true;
  s.printTransferQr = false;
  s.merchantReceiptQrs = {"000201..."};
  s.receiptImageQrChannelIds = {"ch1", "ch2"};
  s.courierId = "cr1";
  s.courierName = "ไรเดอร์";
  s.deliveryCommission = 12;
  s.issuedCouponCode = "CP1";
  s.issuedCouponDiscount = 20;
  s.issuedCouponExpiresAt = DateTime::local(2026, 4, 5, 23, 59, 59);
  s.issuedCouponRedeemMin = 100;
  s.redeemedCouponCode = "CP0";
  // Copying a Sale copies this pointer, not the object behind it, so copies share one instance.
  // The equality test depends on that.
  s.returnInfo = std::make_shared<const SaleReturnInfo>(returnInfo({"l1"}));
  s.returnedQuantities = {{"l1", 1.0}, {"l0", 0.5}};
  s.refundDocumentIds = {"cn1"};
  return s;
}

TEST(SaleJsonTest, SaleWithoutOptionalsWritesTheFixedKeysAndReadsBackToTheSameText) {
  Json written = plainSale().toJson();
  EXPECT_EQ(saleJsonKeys(written), kFixedKeys);
  EXPECT_EQ(written["createdAt"], "2026-03-05T10:15:00.123");
  // dump() is compared because a JSON number 200.0 also equals the integer 200; only the text
  // shows that amounts keep their ".0".
  EXPECT_EQ(written["total"].dump(), "200.0");
  EXPECT_EQ(written["discount"].dump(), "0.0");
  EXPECT_EQ(written["status"], "active");
  EXPECT_TRUE(written["memberPointsEarned"].is_null());
  // Text is compared instead of the Sale objects because equality skips some fields, such as lines
  // and subtotal, and would not notice their loss.
  EXPECT_EQ(Sale::fromJson(written).toJson().dump(), written.dump());
}

TEST(SaleJsonTest, SaleWithEveryOptionalWritesThemInOrderAndReadsBackToTheSameText) {
  std::vector<std::string> expected = kFixedKeys;
  expected.insert(
      expected.end(),
      {"printPromptPayQr", "printTransferQr", "merchantReceiptQrs", "receiptImageQrChannelIds", "courierId",
       "courierName", "deliveryCommission", "issuedCouponCode", "issuedCouponDiscount", "issuedCouponExpiresAt",
       "issuedCouponRedeemMin", "redeemedCouponCode", "returnInfo", "returnedQuantities", "refundDocumentIds"});
  Json written = fullSale().toJson();
  EXPECT_EQ(saleJsonKeys(written), expected);
  EXPECT_EQ(written["memberPointsBalance"].dump(), "120");
  EXPECT_EQ(written["cancelledAt"], "2026-03-05T04:00:00.000005Z");
  EXPECT_EQ(written["deliveryCommission"].dump(), "12.0");
  // fullSale lists l1 first, but std::map sorts its keys, so l0 is written first.
  EXPECT_EQ(written["returnedQuantities"].dump(), R"({"l0":0.5,"l1":1.0})");
  EXPECT_EQ(written["returnInfo"]["creditNetCents"].dump(), "9346");

  Sale back = Sale::fromJson(written);
  EXPECT_EQ(back.toJson().dump(), written.dump());
  EXPECT_EQ(back.status, SaleStatus::voided);
  EXPECT_EQ(back.printTransferQr, false);
  EXPECT_EQ(back.payments[1].edc, fullSale().payments[1].edc);
}

// A conditional key depends on whether the optional is set, not on its value: false and 0 are
// still written, while an unset flag and an empty list are left out. The result is the 27 fixed
// keys plus 2, so 29.
TEST(SaleJsonTest, OptionalKeysFollowTheirConditions) {
  Sale s = plainSale();
  s.printTransferQr = false;
  s.refundDocumentIds = {};
  s.deliveryCommission = 0;
  Json written = s.toJson();
  EXPECT_TRUE(written.contains("printTransferQr"));
  EXPECT_FALSE(written.contains("printPromptPayQr"));
  EXPECT_FALSE(written.contains("refundDocumentIds"));
  EXPECT_TRUE(written.contains("deliveryCommission"));
  EXPECT_EQ(written.size(), kFixedKeys.size() + 2);
}

// Base for the lenient and failing cases, each of which changes one key, so a result can be traced
// to that key. createdAt has a space where toJson writes "T"; the reader accepts both.
Json minimalStored() {
  return Json::parse(R"({"id":"s1","storeId":"0812345678","soldBy":"x","createdAt":"2026-03-05 10:15:00",
                        "lines":[],"subtotal":0,"total":0})");
}

TEST(SaleJsonTest, MinimalStoredSaleTakesDefaults) {
  Sale s = Sale::fromJson(minimalStored());
  // With no stored receipt number, the sale id takes its place.
  EXPECT_EQ(s.receiptNo, "s1");
  EXPECT_EQ(s.status, SaleStatus::active);
  EXPECT_EQ(s.createdAt, DateTime::local(2026, 3, 5, 10, 15));
  EXPECT_TRUE(s.payments.empty());
  EXPECT_EQ(s.change, 0);
  EXPECT_FALSE(s.cloudSynced);
  EXPECT_EQ(s.returnInfo, nullptr);
  EXPECT_TRUE(s.returnedQuantities.empty());
}

// Covers stored values that are tolerated instead of rejected: the field falls back to a default,
// becomes empty or is converted.
TEST(SaleJsonTest, LenientKeysReadWithoutFailing) {
  struct Case {
    const char* key;
    Json value;
    std::function<void(const Sale&)> check;
  };
  // Status names match exactly, so "Voided" reads as active. Non-string channel ids are skipped,
  // leaving "a" and "b" of three entries. Points are cut towards zero, so -2.7 gives -2, not -3. A
  // returnInfo that isn't an object reads as null.
  const Case cases[] = {
      {"status", "voided", [](const Sale& s) { EXPECT_EQ(s.status, SaleStatus::voided); }},
      {"status", "Voided", [](const Sale& s) { EXPECT_EQ(s.status, SaleStatus::active); }},
      {"status", nullptr, [](const Sale& s) { EXPECT_EQ(s.status, SaleStatus::active); }},
      {"receiptNo", nullptr, [](const Sale& s) { EXPECT_EQ(s.receiptNo, "s1"); }},
      {"cancelledAt", "not a date", [](const Sale& s) { EXPECT_EQ(s.cancelledAt, std::nullopt); }},
      {"issuedCouponExpiresAt", "", [](const Sale& s) { EXPECT_EQ(s.issuedCouponExpiresAt, std::nullopt); }},
      {"receiptImageQrChannelIds", Json::array({1, "a", "b"}),
       [](const Sale& s) {
         EXPECT_EQ(s.receiptImageQrChannelIds, (std::vector<std::string>{"a", "b"}));
       }},
      {"returnInfo", "x", [](const Sale& s) { EXPECT_EQ(s.returnInfo, nullptr); }},
      {"returnInfo", Json::array(), [](const Sale& s) { EXPECT_EQ(s.returnInfo, nullptr); }},
      {"memberPointsEarned", -2.7, [](const Sale& s) { EXPECT_EQ(s.memberPointsEarned, -2); }},
      {"returnedQuantities", Json::parse(R"({"l1":2})"),
       [](const Sale& s) { EXPECT_EQ(s.returnedQuantities.at("l1"), 2.0); }},
  };
  for (const auto& c : cases) {
    Json stored = minimalStored();
    stored[c.key] = c.value;
    // The expectations sit inside lambdas, so without this trace a failure would not say which key
    // and value caused it.
    SCOPED_TRACE(std::string(c.key) + "=" + c.value.dump());
    c.check(Sale::fromJson(stored));
  }
}

// The counterpart of the lenient cases: these reads must throw rather than produce a partly filled
// sale.
TEST(SaleJsonTest, WrongTypesAndMissingRequiredKeysFail) {
  struct Case {
    const char* key;
    Json value;  // null erases the key
  };
  // The line between lenient and strict is narrow. A cancelledAt with unreadable text is dropped,
  // but a number throws. merchantReceiptQrs rejects a non-string entry that
  // receiptImageQrChannelIds would skip. A returnInfo that is an object must be complete, and a
  // line without qty or a payment without amount fails the whole sale.
  const Case cases[] = {
      {"id", nullptr},
      {"storeId", nullptr},
      {"soldBy", 5},
      {"createdAt", nullptr},
      {"createdAt", 20260305},
      {"lines", nullptr},
      {"lines", Json::object()},
      {"lines", Json::array({1})},
      {"lines", Json::parse(R"([{"lineId":"l","productId":"p","name":"n","unitPrice":1}])")},
      {"subtotal", nullptr},
      {"total", "0"},
      {"discount", "0"},
      {"payments", Json::object()},
      {"payments", Json::parse(R"([{"method":"cash"}])")},
      {"memberId", 5},
      {"status", 1},
      {"cancelledAt", 5},
      {"cloudSynced", "true"},
      {"printPromptPayQr", 1},
      {"merchantReceiptQrs", Json::array({1})},
      {"refundDocumentIds", Json::array({"cn", 1})},
      {"returnedQuantities", Json::parse(R"({"l1":"2"})")},
      {"returnInfo", Json::parse(R"({"sourceSaleId":"s0"})")},
      {"deliveryCommission", "12"},
  };
  for (const auto& c : cases) {
    Json stored = minimalStored();
    if (c.value.is_null()) {
      stored.erase(c.key);
    } else {
      stored[c.key] = c.value;
    }
    EXPECT_THROW(Sale::fromJson(stored), JsonTypeError) << c.key << "=" << c.value.dump();
  }
  // createdAt is required, so unreadable text throws too, but as FormatError: the JSON type is
  // right and only the content is wrong.
  Json badDate = minimalStored();
  badDate["createdAt"] = "not a date";
  EXPECT_THROW(Sale::fromJson(badDate), FormatError);
}

// Service lines are pass-through money and leave the filed sale, except a fee line that is not VAT
// exempt. Here svc (500) and the exempt fx (10) go, while g (480) and fv (10) stay, so 1000 - 510
// = 490.
TEST(SaleRulesTest, ForTaxFilingDropsPassThroughMoney) {
  Sale s = plainSale();
  s.lines = {line("g", "p_1", 480, 1), line("svc", "svc_transfer", 500, 1), line("fx", "svc_fee_transfer", 10, 1, true),
             line("fv", "svc_fee_bill", 10, 1, false)};
  s.subtotal = s.total = 1000;
  s.discount = 3;
  s.vatAmount = 0.65;
  s.payments = {{.method = PaymentMethod::cash, .amount = 600, .label = "เงินสด"},
                {.method = PaymentMethod::card, .amount = 400, .edc = Json::parse(R"({"ref":"R"})")}};
  Sale filed = s.forTaxFiling();
  ASSERT_EQ(filed.lines.size(), 2u);
  EXPECT_EQ(filed.lines[0].lineId, "g");
  EXPECT_EQ(filed.lines[1].lineId, "fv");
  EXPECT_DOUBLE_EQ(filed.subtotal, 490);
  EXPECT_DOUBLE_EQ(filed.total, 490);
  EXPECT_EQ(filed.discount, 3);
  EXPECT_EQ(filed.vatAmount, 0.65);
  ASSERT_EQ(filed.payments.size(), 2u);
  // Payments shrink by the same ratio as the total, 490 / 1000 = 0.49: 600 becomes 294 and 400
  // becomes 196, which again add up to 490. Method and label survive, but the terminal data is
  // dropped.
  EXPECT_DOUBLE_EQ(filed.payments[0].amount, 294);
  EXPECT_EQ(filed.payments[0].label, "เงินสด");
  EXPECT_DOUBLE_EQ(filed.payments[1].amount, 196);
  EXPECT_EQ(filed.payments[1].method, PaymentMethod::card);
  EXPECT_EQ(filed.payments[1].edc, std::nullopt);
  EXPECT_EQ(filed.id, s.id);
}

// When nothing is left to file, discount, VAT, totals and payments are cleared, even though the
// sale had a discount and VAT of 1. change is not touched.
TEST(SaleRulesTest, ForTaxFilingOfServicesOnlyOrGoodsOnly) {
  Sale services = plainSale();
  services.lines = {line("a", "svc_topup", 100, 1), line("b", "svc_fee_topup", 5, 1, true)};
  services.subtotal = services.total = 105;
  services.vatAmount = 1;
  services.discount = 1;
  services.change = 5;
  Sale filed = services.forTaxFiling();
  EXPECT_TRUE(filed.lines.empty());
  EXPECT_EQ(filed.subtotal, 0);
  EXPECT_EQ(filed.discount, 0);
  EXPECT_EQ(filed.vatAmount, 0);
  EXPECT_EQ(filed.total, 0);
  EXPECT_TRUE(filed.payments.empty());
  EXPECT_EQ(filed.change, 5);

  // With no service line the filed sale must match the original down to its JSON text.
  Sale goods = plainSale();
  EXPECT_EQ(goods.forTaxFiling().toJson().dump(), goods.toJson().dump());

  // A service line worth 0 takes no money out, so the sale keeps both lines.
  Sale zeroService = plainSale();
  zeroService.lines.push_back(line("z", "svc_topup", 0, 1));
  EXPECT_EQ(zeroService.forTaxFiling().lines.size(), 2u);
}

// A total of 0 gives no ratio to scale by, so the payment stays in the list with amount 0 instead
// of becoming NaN. The total stays at 0 although 100 of services is removed, while the subtotal
// drops from 150 to 50.
TEST(SaleRulesTest, ForTaxFilingWithZeroTotalScalesPaymentsToZero) {
  Sale s = plainSale();
  s.lines = {line("g", "p_1", 50, 1), line("svc", "svc_transfer", 100, 1)};
  s.subtotal = 150;
  s.total = 0;
  s.payments = {{.method = PaymentMethod::cash, .amount = 10}};
  Sale filed = s.forTaxFiling();
  EXPECT_EQ(filed.total, 0);
  EXPECT_DOUBLE_EQ(filed.subtotal, 50);
  ASSERT_EQ(filed.payments.size(), 1u);
  EXPECT_EQ(filed.payments[0].amount, 0);
}

// Services of 500 are subtracted from the total, and the result stops at 0: a total of 300 gives
// 0, not -200, and 700 gives 200.
TEST(SaleRulesTest, RetailTotalLeavesOutServices) {
  Sale s = plainSale();
  s.lines = {line("svc", "svc_transfer", 500, 1)};
  s.total = 300;
  EXPECT_EQ(s.retailTotal(), 0);
  s.total = 700;
  EXPECT_DOUBLE_EQ(s.retailTotal(), 200);
  EXPECT_TRUE(s.hasShopService());
  // The floor at 0 must not swallow refunds: without a service line a negative total passes
  // through unchanged.
  Sale refund = plainSale();
  refund.total = -200;
  EXPECT_EQ(refund.retailTotal(), -200);
  EXPECT_FALSE(refund.hasShopService());
}

TEST(SaleRulesTest, CanEditBill) {
  struct Case {
    const char* name;
    std::function<void(Sale&)> change;
    bool expected;
  };
  // One blocking condition per row, applied to an otherwise editable sale. For cards it is the
  // presence of terminal data that blocks, so even an empty edc object counts, while a card
  // payment without it stays editable.
  const Case cases[] = {
      {"PlainCash", [](Sale&) {}, true},
      {"Voided", [](Sale& s) { s.status = SaleStatus::voided; }, false},
      {"ReturnSale", [](Sale& s) { s.returnInfo = std::make_shared<const SaleReturnInfo>(returnInfo({})); }, false},
      {"HasRefunds", [](Sale& s) { s.refundDocumentIds = {"cn1"}; }, false},
      {"ServiceLine", [](Sale& s) { s.lines.push_back(line("x", "svc_fee_x", 5, 1)); }, false},
      {"CardTerminal",
       [](Sale& s) { s.payments.push_back({.method = PaymentMethod::card, .amount = 1, .edc = Json::object()}); },
       false},
      {"CardWithoutTerminal", [](Sale& s) { s.payments.push_back({.method = PaymentMethod::card, .amount = 1}); },
       true},
  };
  for (const auto& c : cases) {
    Sale s = plainSale();
    c.change(s);
    EXPECT_EQ(s.canEditBill(), c.expected) << c.name;
  }
}

// An ordinary sale reverses the cost of any line, even an id it doesn't contain. Once returnInfo
// is set, only lines named in restockLineIds do, so l1 passes and l2 doesn't.
TEST(SaleRulesTest, ReversesCostFollowsRestockedLines) {
  Sale sale = plainSale();
  EXPECT_TRUE(sale.reversesCost(line("any", "p_1", 1, 1)));
  Sale credit = plainSale();
  credit.returnInfo = std::make_shared<const SaleReturnInfo>(returnInfo({"l1"}));
  EXPECT_TRUE(credit.reversesCost(line("l1", "p_1", 1, -1)));
  EXPECT_FALSE(credit.reversesCost(line("l2", "p_1", 1, -1)));
}

TEST(SaleRulesTest, IssuedCouponNeedsCodeAndDiscount) {
  struct Case {
    std::optional<std::string> code;
    std::optional<double> discount;
    bool expected;
  };
  // Both parts are needed: a code of blanks counts as no code, and a discount of 0 as no discount.
  const Case cases[] = {
      {"CP1", 20, true}, {"  ", 20, false}, {"CP1", 0, false}, {"CP1", std::nullopt, false}, {std::nullopt, 20, false}};
  for (const auto& c : cases) {
    Sale s = plainSale();
    s.issuedCouponCode = c.code;
    s.issuedCouponDiscount = c.discount;
    EXPECT_EQ(s.hasIssuedCoupon(), c.expected) << c.code.value_or("none");
  }
  EXPECT_FALSE(plainSale().hasReturns());
  EXPECT_TRUE(plainSale().copyWith({.refundDocumentIds = std::vector<std::string>{"cn"}}).hasReturns());
}

// Points belong to one member. Passing the same memberId keeps them, while a different id resets
// both point fields.
TEST(SaleCopyWithTest, MemberChangesDropPoints) {
  Sale s = fullSale();
  Sale same = s.copyWith({.memberId = "m_1", .memberName = "ใหม่"});
  EXPECT_EQ(same.memberPointsEarned, 2);
  EXPECT_EQ(same.memberPointsBalance, 120);
  EXPECT_EQ(same.memberName, "ใหม่");

  // Only the points are dropped; the phone is carried over from the old member unless the caller
  // passes a new one.
  Sale other = s.copyWith({.memberId = "m_2"});
  EXPECT_EQ(other.memberId, "m_2");
  EXPECT_EQ(other.memberPhone, s.memberPhone);
  EXPECT_EQ(other.memberPointsEarned, std::nullopt);
  EXPECT_EQ(other.memberPointsBalance, std::nullopt);

  // clearMember wins over member values given in the same call, so neither "m_3" nor the phone "0"
  // is kept.
  Sale cleared = s.copyWith({.memberId = "m_3", .memberPhone = "0", .clearMember = true});
  EXPECT_EQ(cleared.memberId, std::nullopt);
  EXPECT_EQ(cleared.memberPhone, std::nullopt);
  EXPECT_EQ(cleared.memberName, std::nullopt);
  EXPECT_EQ(cleared.memberPointsEarned, std::nullopt);
  EXPECT_EQ(cleared.memberPointsBalance, std::nullopt);
}

// An empty optional in the change set means "not given", so buyerName can't be erased this way. An
// empty map, however, is a given value and replaces the old one, as do 0-like values such as
// false.
TEST(SaleCopyWithTest, GivenFieldsReplaceAndNoneKeeps) {
  Sale s = fullSale();
  Sale next = s.copyWith({.total = 1,
                          .buyerName = std::nullopt,
                          .cloudSynced = false,
                          .returnedQuantities = std::map<std::string, double>{}});
  EXPECT_EQ(next.total, 1);
  EXPECT_EQ(next.buyerName, s.buyerName);
  EXPECT_FALSE(next.cloudSynced);
  EXPECT_TRUE(next.returnedQuantities.empty());
  EXPECT_EQ(next.returnInfo, s.returnInfo);
  EXPECT_EQ(next.issuedCouponCode, s.issuedCouponCode);
  EXPECT_EQ(next.receiptNo, s.receiptNo);
}

// Fields outside the compared list may differ while the sales stay equal, and the hash has to
// agree. Here those are lines, subtotal, memberName and stockApplied.
TEST(SaleEqualityTest, ComparesListedFieldsAndReturnInfoByInstance) {
  Sale base = fullSale();
  Sale sameListed =
      base.copyWith({.lines = std::vector<CartLine>{}, .subtotal = 0, .memberName = "x", .stockApplied = false});
  EXPECT_EQ(sameListed, base);
  EXPECT_EQ(sameListed.hash(), base.hash());

  EXPECT_NE(base.copyWith({.cloudSynced = false}), base);
  EXPECT_NE(base.copyWith({.refundDocumentIds = std::vector<std::string>{}}), base);
  EXPECT_NE(base.copyWith({.returnedQuantities = std::map<std::string, double>{{"l1", 2}}}), base);

  // returnInfo is compared by pointer: the same content in a new object makes the sales unequal.
  Sale sameContent = base;
  sameContent.returnInfo = std::make_shared<const SaleReturnInfo>(*base.returnInfo);
  EXPECT_NE(sameContent, base);
  // Each read creates its own returnInfo, so two reads of one text differ. Sales without
  // returnInfo both hold null and compare equal.
  Json text = base.toJson();
  EXPECT_NE(Sale::fromJson(text), Sale::fromJson(text));
  EXPECT_EQ(Sale::fromJson(plainSale().toJson()), plainSale());
}

TEST(SaleStatusTest, NamesAndLogText) {
  EXPECT_EQ(saleStatusFromName("voided"), SaleStatus::voided);
  EXPECT_EQ(saleStatusFromName("VOIDED"), SaleStatus::active);
  EXPECT_STREQ(toName(SaleStatus::voided), "voided");
  EXPECT_EQ(toLogText(SaleStatus::voided), "SaleStatus.voided");
}

}  // namespace
}  // namespace tamberlo

/*
 * Pins down the JSON form in which the customer display's state is stored, and the money block
 * that is worked out from the shop's VAT settings. A snapshot is written through toJson or encode,
 * which take a clock for the closing ts key, and fromJson turns the text back into an equal
 * snapshot. Reading is lenient about missing values and strict about values of the wrong kind. The
 * later cases check how cart lines, shop money, branding and member data become snapshot fields
 * and labels.
 */
#include "services/bridge/customer_display_snapshot.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "domain/models/common/json_error.hpp"
#include "services/bridge/customer_display_money.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// A clock that stands still lets the written ts be compared exactly.
const FixedClock kClock{DateTime::utc(2026, 1, 1, 3, 0, 0)};

// Sets each field that has a key in the order test below, so no key can drop out unseen. The two
// lines differ in having a promo price, and the logo is set but empty, to tell empty from unset.
// The total fits the lines: 2 × 10 + 0.75 × 60 = 65.
CustomerDisplaySnapshot everyField() {
  return CustomerDisplaySnapshot{
      .mode = CustomerDisplayMode::serviceTransfer,
      .lines = {{.name = "น้ำดื่ม", .qty = 2, .listPrice = 10},
                {.name = "ส้ม", .qty = 0.75, .listPrice = 80, .promoPrice = 60}},
      .totalHint = 65,
      .promoTotal = 60,
      .promptPayPayload = R"({"requestId":"r1","field":"bank"})",
      .qrChannelId = "promptpay",
      .qrStoreId = "0812345678",
      .qrImageB64 = "iVBORw0KGgo=",
      .message = "หัวข้อ\nรายละเอียด",
      .shopName = "ร้านป้าแดง",
      .shopLogoB64 = "",
      .subtotal = 60,
      .vatAmount = 3.925,
      .vatLabel = "ภาษีมูลค่าเพิ่ม 7%",
      .netTotal = 60,
      .vatEnabled = true,
      .vatRate = 0.07,
      .pricesIncludeVat = false,
      .memberName = "สมชาย",
      .memberPhone = "0899999999",
      .memberPoints = 120,
      .changeAmount = 40,
  };
}

// Gives the keys in the order they were written. That works because Json is the ordered variant;
// the plain nlohmann type sorts its keys by name.
std::vector<std::string> keysOf(const Json& json) {
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  return keys;
}

TEST(CustomerDisplaySnapshotTest, ReadsBackWhatItWrites) {
  // The third case has an empty message and zero points. Both are set values and have to come back
  // as such, not as unset fields.
  const CustomerDisplaySnapshot cases[] = {
      CustomerDisplaySnapshot{},
      everyField(),
      CustomerDisplaySnapshot{.mode = CustomerDisplayMode::cart, .message = "", .memberPoints = 0},
      CustomerDisplaySnapshot{.mode = CustomerDisplayMode::thankYou, .totalHint = 107.5, .changeAmount = 0.25},
  };
  for (const auto& snapshot : cases) {
    // The text also carries ts, but the snapshot read back has to equal one that was never given a
    // time.
    const Json stored = Json::parse(snapshot.encode(kClock));
    EXPECT_EQ(CustomerDisplaySnapshot::fromJson(stored), snapshot) << stored.dump();
  }
}

TEST(CustomerDisplaySnapshotTest, WritesKeysInOrderAndEndsWithTheClock) {
  const Json full = everyField().toJson(kClock);
  EXPECT_EQ(keysOf(full), (std::vector<std::string>{"mode",
                                                    "lines",
                                                    "totalHint",
                                                    "promoTotal",
                                                    "promptPayPayload",
                                                    "qrChannelId",
                                                    "qrStoreId",
                                                    "qrImageB64",
                                                    "message",
                                                    "shopName",
                                                    "shopLogoB64",
                                                    "subtotal",
                                                    "vatAmount",
                                                    "vatLabel",
                                                    "netTotal",
                                                    "vatEnabled",
                                                    "vatRate",
                                                    "pricesIncludeVat",
                                                    "memberName",
                                                    "memberPhone",
                                                    "memberPoints",
                                                    "changeAmount",
                                                    "ts"}));
  EXPECT_EQ(full["ts"], kClock.now().millisecondsSinceEpoch());
  EXPECT_EQ(full["mode"], "serviceTransfer");
  EXPECT_EQ(full["shopLogoB64"], "") << "an empty logo is written, not left out";
  // This line has no promo price, so its key is absent rather than null.
  EXPECT_EQ(keysOf(full["lines"][0]), (std::vector<std::string>{"name", "qty", "listPrice"}));
  EXPECT_EQ(full["lines"][1]["promoPrice"], 60.0);

  // The mode, the lines and the total are written even at their defaults, while optional fields
  // that are unset leave no key behind.
  EXPECT_EQ(keysOf(CustomerDisplaySnapshot{}.toJson(kClock)),
            (std::vector<std::string>{"mode", "lines", "totalHint", "ts"}));
}

TEST(CustomerDisplaySnapshotTest, ReadsMissingAndUnknownValuesAsTheDefaults) {
  // An unknown mode name falls back to the default mode without losing the total beside it. A
  // fraction of a point is cut off, so 120.9 gives 120 and not 121. Null reads like a missing key,
  // and ts is not looked at, so even a word there does no harm.
  const struct {
    const char* json;
    CustomerDisplaySnapshot expected;
  } cases[] = {
      {R"({"mode":"cart"})", CustomerDisplaySnapshot{.mode = CustomerDisplayMode::cart}},
      {R"({"mode":"banana","totalHint":5})", CustomerDisplaySnapshot{.totalHint = 5}},
      {R"({"lines":[{}]})", CustomerDisplaySnapshot{.lines = {CustomerDisplayLine{}}}},
      {R"({"memberPoints":120.9,"ts":"whenever"})", CustomerDisplaySnapshot{.memberPoints = 120}},
      {R"({"mode":null,"message":null})", CustomerDisplaySnapshot{}},
  };
  for (const auto& c : cases) EXPECT_EQ(CustomerDisplaySnapshot::fromJson(Json::parse(c.json)), c.expected) << c.json;
}

TEST(CustomerDisplaySnapshotTest, RefusesValuesOfTheWrongKind) {
  // A mode of another JSON type throws, although an unknown mode name is accepted. Numbers are not
  // parsed out of strings, and the check reaches into each line: the text "2" as a quantity
  // refuses the whole snapshot.
  const char* cases[] = {
      R"({"mode":4})",           R"({"totalHint":"5"})",       R"({"lines":{}})",
      R"({"lines":[1]})",        R"({"lines":[{"qty":"2"}]})", R"({"message":3})",
      R"({"vatEnabled":"yes"})", R"({"memberPoints":"120"})",  R"([])",
  };
  for (const char* json : cases) {
    EXPECT_THROW(CustomerDisplaySnapshot::fromJson(Json::parse(json)), JsonTypeError) << json;
  }
}

TEST(CustomerDisplaySnapshotTest, CartLinesShowTheChargedPriceOnlyWhenItDiffers) {
  // List price 50 and charged price 45 differ, so the charged one becomes promoPrice. Two at 45
  // make 90; taking off the discount of 5 would give 85.
  const CartLine promo{.name = "นม", .unitPrice = 45, .qty = 2, .discount = 5, .listPrice = 50};
  EXPECT_EQ(CustomerDisplayLine::fromCart(promo),
            (CustomerDisplayLine{.name = "นม", .qty = 2, .listPrice = 50, .promoPrice = 45}));
  EXPECT_DOUBLE_EQ(CustomerDisplayLine::fromCart(promo).lineTotal(), 90) << "the line discount is not carried";

  // Without a list price the unit price takes its place and promoPrice stays unset, so the total
  // is 1.5 × 45 = 67.5.
  const CartLine plain{.name = "นม", .unitPrice = 45, .qty = 1.5};
  EXPECT_EQ(CustomerDisplayLine::fromCart(plain), (CustomerDisplayLine{.name = "นม", .qty = 1.5, .listPrice = 45}));
  EXPECT_DOUBLE_EQ(CustomerDisplayLine::fromCart(plain).lineTotal(), 67.5);
}

// The rate is a fraction, so 0.07 means 7%.
ShopSettings shopWithVat(bool enabled, double rate, bool included) {
  ShopSettings shop;
  shop.vatEnabled = enabled;
  shop.vatRate = rate;
  shop.pricesIncludeVat = included;
  return shop;
}

TEST(CustomerDisplayMoneyTest, FollowsTheShopsVatRule) {
  // In the first row the tax lies inside the price: 107 × 0.07 / 1.07 = 7, and the net total stays
  // 107. In the second it comes on top: 100 + 7 = 107. The label rounds to a whole percent, so
  // 7.5% reads as 8% while the amount is still 7.5. A zero rate gives the same result as VAT
  // switched off.
  const struct {
    ShopSettings shop;
    double amount;
    CustomerDisplayMoney expected;
  } cases[] = {
      {shopWithVat(true, 0.07, true), 107, {107, 7, "ภาษีมูลค่าเพิ่ม 7%", 107}},
      {shopWithVat(true, 0.07, false), 100, {100, 7, "ภาษีมูลค่าเพิ่ม 7%", 107}},
      {shopWithVat(true, 0.075, false), 100, {100, 7.5, "ภาษีมูลค่าเพิ่ม 8%", 107.5}},
      {shopWithVat(true, 0, false), 100, {100, 0, "ภาษีมูลค่าเพิ่ม (ปิดอยู่)", 100}},
      {shopWithVat(false, 0.07, false), 100, {100, 0, "ภาษีมูลค่าเพิ่ม (ปิดอยู่)", 100}},
  };
  for (const auto& c : cases) {
    const auto money = CustomerDisplayMoney::fromShop(c.shop, c.amount);
    EXPECT_DOUBLE_EQ(money.subtotal, c.expected.subtotal);
    // A product such as 100 × 0.07 need not be exact in binary floating point, so the tax and the
    // net total get a small tolerance.
    EXPECT_NEAR(money.vatAmount, c.expected.vatAmount, 1e-9);
    EXPECT_EQ(money.vatLabel, c.expected.vatLabel);
    EXPECT_NEAR(money.netTotal, c.expected.netTotal, 1e-9);
  }
}

TEST(CustomerDisplayMoneyTest, ResolvesTheSnapshotsOwnBlockFirst) {
  const ShopSettings shop = shopWithVat(true, 0.07, false);
  // With subtotal, tax and net total all present the block is taken as it stands: the tax stays 2,
  // not 7% of some amount, and totalHint is ignored. Just the label comes from the shop.
  const CustomerDisplaySnapshot own{.totalHint = 100, .subtotal = 50, .vatAmount = 2, .netTotal = 52};
  EXPECT_EQ(CustomerDisplayMoney::resolve(own, shop), (CustomerDisplayMoney{50, 2, "ภาษีมูลค่าเพิ่ม 7%", 52}));

  // A subtotal alone is no complete block, so the money is worked out anew, and from promoTotal:
  // 200 wins over both 50 and 100.
  const CustomerDisplaySnapshot partial{.totalHint = 100, .promoTotal = 200, .subtotal = 50};
  EXPECT_DOUBLE_EQ(CustomerDisplayMoney::resolve(partial, shop).subtotal, 200) << "promoTotal before totalHint";
}

TEST(CustomerDisplaySnapshotTest, ShopMoneyOverwritesTheBlockAndKeepsAGivenName) {
  ShopSettings shop = shopWithVat(false, 0.07, false);
  shop.shopName = "ร้านใหม่";
  shop.logoBytes = ShopSettings::Bytes{'P', 'N', 'G'};
  // Carries a name that has to be kept and a tax amount that has to be overwritten.
  const CustomerDisplaySnapshot named{.mode = CustomerDisplayMode::cart, .shopName = "ร้านเดิม", .vatAmount = 99};

  const auto money = named.withShopMoney(shop, 100);
  EXPECT_EQ(money.shopName, std::optional<std::string>("ร้านเดิม"));
  // The bytes P, N and G are UE5H in Base64.
  EXPECT_EQ(money.shopLogoB64, std::optional<std::string>("UE5H"));
  EXPECT_EQ(money.vatAmount, std::optional<double>(0));
  EXPECT_EQ(money.vatEnabled, std::optional<bool>(false));
  EXPECT_EQ(money.pricesIncludeVat, std::optional<bool>(false));
  EXPECT_EQ(money.vatRate, std::optional<double>(0.07));
  EXPECT_EQ(money.mode, CustomerDisplayMode::cart);

  // A third argument replaces the shop's VAT rule with a given tax amount. Here 0.0 turns
  // vatEnabled off, and below 3.5 turns it on although the shop's switch is off. The amount counts
  // as part of the price, so the net total stays 30.
  const auto noFee = CustomerDisplaySnapshot{}.withShopMoney(shop, 30, 0.0);
  EXPECT_EQ(noFee.vatEnabled, std::optional<bool>(false));
  EXPECT_EQ(noFee.pricesIncludeVat, std::optional<bool>(true));
  EXPECT_EQ(noFee.vatLabel, std::optional<std::string>("ภาษีมูลค่าเพิ่ม 7%")) << "whatever the shop's switch says";
  EXPECT_EQ(noFee.shopName, std::optional<std::string>("ร้านใหม่"));
  const auto fee = CustomerDisplaySnapshot{}.withShopMoney(shop, 30, 3.5);
  EXPECT_EQ(fee.vatEnabled, std::optional<bool>(true));
  EXPECT_EQ(fee.vatAmount, std::optional<double>(3.5));
  EXPECT_EQ(fee.netTotal, std::optional<double>(30));

  // Empty logo bytes give an empty text, not an unset field, and toJson writes the key in that
  // case.
  shop.logoBytes = ShopSettings::Bytes{};
  EXPECT_EQ(named.withShopMoney(shop, 1).shopLogoB64, std::optional<std::string>(""));
  // This logo is as long as the first one, so an encoding remembered by length alone would show up
  // here as UE5H.
  shop.logoBytes = ShopSettings::Bytes{'G', 'I', 'F'};
  EXPECT_EQ(named.withShopBranding(shop).shopLogoB64, std::optional<std::string>("R0lG")) << "a new logo";
}

TEST(CustomerDisplaySnapshotTest, CopyKeepsWhatIsNotGiven) {
  // An unset field in the argument keeps the old value, so it cannot be used to clear one.
  const auto copy = everyField().copyWith({.mode = CustomerDisplayMode::calculator, .qrChannelId = "thai_help_6040"});
  auto expected = everyField();
  expected.mode = CustomerDisplayMode::calculator;
  expected.qrChannelId = "thai_help_6040";
  EXPECT_EQ(copy, expected);
}

TEST(CustomerDisplaySnapshotTest, MemberChipNamesTheMember) {
  // The trimmed name comes first, and the phone stands in when the name is blank. Points do not
  // make a member by themselves: the last row has none, yet its label still shows 0 points,
  // because just an unset count leaves that part out.
  const struct {
    std::optional<std::string> name;
    std::optional<std::string> phone;
    std::optional<int64_t> points;
    bool has;
    const char* label;
  } cases[] = {
      {" สมชาย ", "0812345678", 5, true, "สมชาย · แต้ม 5"},
      {"  ", " 0812345678 ", 120, true, "0812345678 · แต้ม 120"},
      {std::nullopt, std::nullopt, std::nullopt, false, "สมาชิก"},
      {"", " ", 0, false, "สมาชิก · แต้ม 0"},
  };
  for (const auto& c : cases) {
    const CustomerDisplaySnapshot s{.memberName = c.name, .memberPhone = c.phone, .memberPoints = c.points};
    EXPECT_EQ(s.hasMember(), c.has) << c.label;
    EXPECT_EQ(s.memberChipLabel(), c.label);
  }
}

}  // namespace
}  // namespace tamberlo

// The pay sheet's rules that need no widget: the entry, the cover in whole
// satang, the channels offered, the layout, the scan buffer and the card
// bill reference.
#include <gtest/gtest.h>

#include "features/till/pay/pay_sheet_bill_reference.hpp"
#include "features/till/pay/pay_sheet_channels.hpp"
#include "features/till/pay/pay_sheet_cover.hpp"
#include "features/till/pay/pay_sheet_display.hpp"
#include "features/till/pay/pay_sheet_entry.hpp"
#include "features/till/pay/pay_sheet_layout.hpp"
#include "features/till/pay/pay_sheet_scan_buffer.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

// Builds an entry key by key through appendKey(), so each key meets the limits in the state the
// earlier ones left. set() is the other way to write an entry.
PaySheetEntry typed(std::initializer_list<const char*> keys) {
  PaySheetEntry entry;
  for (const char* key : keys) entry.appendKey(key);
  return entry;
}

TEST(PaySheetEntry, KeysFollowTheEntryLimits) {
  // Keys beyond a limit are ignored and the text stays as it was. A leading 0 gives way to the
  // next digit, a second point is dropped, two decimals are the most, and the whole part holds
  // nine digits: seven nines and "00" fill it, so the final 1 has no effect. In the last case the
  // nine decimals stop at .99 although the whole part had room left.
  const struct {
    std::initializer_list<const char*> keys;
    const char* text;
  } cases[] = {
      {{"00"}, "0"},
      {{"."}, "0."},
      {{"0", "7"}, "7"},
      {{".", "5"}, "0.5"},
      {{"1", "2", ".", "3", "4", "5"}, "12.34"},
      {{"1", ".", "."}, "1."},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "1"}, "123456789"},
      {{"9", "9", "9", "9", "9", "9", "9", "00", "1"}, "999999900"},
      {{"1", "2", "3", "4", "5", "6", "7", ".", "9", "9", "9"}, "1234567.99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(typed(c.keys).text(), c.text);
  }
}

TEST(PaySheetEntry, QuickAndExactWriteTheFixedForm) {
  PaySheetEntry entry = typed({"1", "2", ".", "5"});
  // 12.5 + 20 is 32.5, written with two decimals; whole sums such as 20 or 120 have none. An empty
  // entry counts as 0, so a quick amount also works as the first press.
  entry.set(entry.paid() + 20);
  EXPECT_EQ(entry.text(), "32.50");
  PaySheetEntry empty;
  empty.set(empty.paid() + 20);
  EXPECT_EQ(empty.text(), "20");
  empty.set(empty.paid() + 100);
  EXPECT_EQ(empty.text(), "120");
  empty.set(0);
  EXPECT_EQ(empty.text(), "0");
}

TEST(PaySheetEntry, IsReadExactlyInSatang) {
  // One decimal stands for tens of satang: 9.9 is 990, not 909 or 99. A point with nothing after
  // it adds nothing, so "5." is 500.
  EXPECT_EQ(typed({"9", ".", "9"}).satang(), 990);
  EXPECT_EQ(typed({"1", "2", "3", ".", "4", "5"}).satang(), 12345);
  EXPECT_EQ(typed({"5", "."}).satang(), 500);
  EXPECT_EQ(PaySheetEntry().satang(), 0);
}

TEST(PaySheetEntry, ReceivedBoxShowsTheEntry) {
  // The box groups thousands and drops zeros at the end of the decimals, but keeps a bare point,
  // so a cashier typing "100." sees that the key was taken.
  const std::pair<const char*, const char*> cases[] = {{"", "0"},         {"100.", "100."}, {"12.50", "12.5"},
                                                       {"2500", "2,500"}, {"12.0", "12"},   {"1000", "1,000"}};
  for (const auto& [text, shown] : cases) EXPECT_EQ(PaySheetEntry::paidDisplay(text), shown) << text;
}

// Three lines at 9.90 add up to a hair above 29.70; a fraction of a satang
// has no entry that could pay it as a double.
TEST(PaySheetCover, DecidesInWholeSatang) {
  const double threeLines = 9.90 + 9.90 + 9.90;
  // Makes sure the sum really lies above 29.70 as a double; without that the next checks would
  // prove nothing.
  ASSERT_GT(threeLines, 29.70);
  EXPECT_TRUE(PaySheetCover::of(threeLines, 0, 2970).covered());
  EXPECT_EQ(PaySheetCover::of(threeLines, 0, 2970).change(), 0);
  // 10.004 is 1000.4 satang, which rounds to 1000, so 10 baht covers it.
  EXPECT_TRUE(PaySheetCover::of(10.004, 0, 1000).covered());
  const auto short_ = PaySheetCover::of(123.5, 0, 10000);
  EXPECT_FALSE(short_.covered());
  // 123.50 is 12350 satang, less the 10000 entered; with 50000 entered the same bill gives 37650
  // in change.
  EXPECT_EQ(short_.shortfall(), 2350);
  EXPECT_EQ(PaySheetCover::of(123.5, 0, 50000).change(), 37650);
  EXPECT_TRUE(PaySheetCover::of(0, 0, 500).nothingDue());
  // A bill of nothing is its own case: even with 5 baht entered it counts as nothing due and not
  // as covered.
  EXPECT_FALSE(PaySheetCover::of(0, 0, 500).covered());
  // Too little money gives a change of 0, never a negative one; what is missing is told by
  // shortfall().
  EXPECT_EQ(PaySheetCover::of(50, 0, 10).change(), 0);
}

class PayChannelsTest : public ::testing::Test {
 protected:
  static constexpr const char* kShop = "0812223333";
  StoreSession session{.storeId = kShop, .storeName = "ร้าน"};
  // The settings carry the same store id as the session. The channels depend on that match:
  // settings of another shop lead to cash only.
  ShopSettings settings = [] {
    ShopSettings s;
    s.storeId = kShop;
    return s;
  }();
  std::vector<std::string> ids(const std::vector<PaymentChannel>& channels) {
    std::vector<std::string> out;
    for (const auto& c : channels) out.push_back(c.id);
    return out;
  }
};

TEST_F(PayChannelsTest, DemoShopNoSessionOrAnotherShopsSettingsOfferCashOnly) {
  StoreSession demo = session;
  demo.storeId = "store_demo";
  ShopSettings other = settings;
  other.storeId = "0899999999";
  for (const auto& [who, with] :
       {std::pair{std::optional<StoreSession>(), settings}, std::pair{std::optional<StoreSession>(demo), settings},
        std::pair{std::optional<StoreSession>(session), other}}) {
    EXPECT_EQ(ids(pay_channels::enabledChannels(who, with, {})), std::vector<std::string>{"cash"});
  }
}

TEST_F(PayChannelsTest, EnabledChannelsWithDevicePayloadsAndStoreCreditLast) {
  // The payloads are keyed by channel id. The card's is taken over, while the transfer's, one
  // character shorter, is left out and its channel keeps an empty one.
  const auto offered = pay_channels::enabledChannels(session, settings, {{"card", "000201"}, {"transfer", "00020"}});
  const auto list = ids(offered);
  EXPECT_EQ(list.front(), "cash");
  EXPECT_EQ(list.back(), "member_credit");
  EXPECT_EQ(std::count(list.begin(), list.end(), "edc_scb"), 0);
  for (const auto& c : offered) {
    if (c.id == "card") EXPECT_EQ(c.qrPayload, "000201");
    if (c.id == "transfer") EXPECT_EQ(c.qrPayload, "");
  }
}

TEST_F(PayChannelsTest, AllDisabledOffersTheWholeDefaultListPlusStoreCredit) {
  // With each channel switched off the sheet falls back to the built-in list instead of offering
  // nothing. That list includes edc_scb, which the shop's default settings leave out.
  for (auto& c : settings.paymentChannels) c.enabled = false;
  const auto offered = pay_channels::enabledChannels(session, settings, {});
  const auto list = ids(offered);
  EXPECT_GE(offered.size(), PaymentChannel::builtins().size());
  EXPECT_EQ(std::count(list.begin(), list.end(), "member_credit"), 1);
  EXPECT_EQ(std::count(list.begin(), list.end(), "edc_scb"), 1);
}

TEST(PayChannels, QrAmountIsTheEntryCappedAtWhatRemains) {
  // Of 300 due with 100 paid, 200 remain. An entry of 50 is used as it is, 0 stands for all that
  // remains, and 500 is cut to 200; when nothing remains there is no amount and so no QR.
  EXPECT_EQ(pay_channels::qrAmount(300, 100, 50), std::optional<double>(50));
  EXPECT_EQ(pay_channels::qrAmount(300, 100, 0), std::optional<double>(200));
  EXPECT_EQ(pay_channels::qrAmount(300, 100, 500), std::optional<double>(200));
  EXPECT_EQ(pay_channels::qrAmount(300, 300, 10), std::nullopt);
}

TEST(PaySheetLayout, ArrangementsByTheirThresholds) {
  const struct {
    int w, h;
    PayArrangement arrangement;
  } cases[] = {
      {599, 500, PayArrangement::phone},   {1000, 1200, PayArrangement::phone}, {1000, 479, PayArrangement::phone},
      {600, 480, PayArrangement::stacked}, {772, 600, PayArrangement::wide},    {771, 600, PayArrangement::stacked},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(PaySheetLayout::of(c.w, c.h, c.w, c.h).arrangement, c.arrangement);
  }
  EXPECT_TRUE(PaySheetLayout::of(771, 600, 771, 600).denseSidebar);
  EXPECT_EQ(PaySheetLayout::of(1280, 720, 1280, 720).sidebarExtent, 324);
  EXPECT_FALSE(PaySheetLayout::of(1280, 720, 1280, 720).denseSidebar);
  // The width is the same 1280 as above, so here the lower height alone makes the sidebar dense.
  EXPECT_TRUE(PaySheetLayout::of(1280, 520, 1280, 520).denseSidebar);
}

TEST(PaySheetLayout, KeypadCellsOf40ElseTheFixedBlock) {
  const auto roomy = CashKeypadGeometry::of(400);
  EXPECT_EQ(roomy.barHeight, 54);
  EXPECT_FALSE(roomy.fixedBlock);
  // At 230 the cells would come out below 40, so the keypad uses its fixed block instead.
  const auto tight = CashKeypadGeometry::of(230);
  EXPECT_TRUE(tight.fixedBlock);
  EXPECT_LT(tight.cell, 40);
  EXPECT_EQ(CashKeypadGeometry::kFixedBlock, 178);
  EXPECT_EQ(CashKeypadGeometry::of(1000).barHeight, 72);
  EXPECT_EQ(PanelControlsLayout::of(true, 800, 360).kind, PanelControls::beside);
  EXPECT_EQ(PanelControlsLayout::of(false, 800, 700).kind, PanelControls::column);
  EXPECT_EQ(PanelControlsLayout::of(false, 800, 600).controlsExtent, 342);
}

TEST(PaySheetScanBuffer, AGapOfMoreThanASecondStartsOverAndStaleCodesDoNotCount) {
  PaySheetScanBuffer scan;
  scan.note("1", 0ms);
  scan.note("2", 900ms);
  // The last key came at 900 ms, so this is a gap of exactly one second, which still counts as
  // fresh; one millisecond more does not.
  auto fresh = scan.take(1900ms);
  EXPECT_EQ(fresh.text, "12");
  EXPECT_TRUE(fresh.fresh);
  // Time can start again at 0 because take() emptied the buffer; the "12" above doesn't come back
  // in the next code.
  scan.note("1", 0ms);
  scan.note("2", 1001ms);
  EXPECT_EQ(scan.take(1001ms).text, "2");
  scan.note("9", 0ms);
  EXPECT_FALSE(scan.take(1001ms).fresh);
  // The buffer is bounded: of 70 quick keys 64 remain.
  for (int i = 0; i < 70; ++i) scan.note("x", std::chrono::milliseconds(i));
  EXPECT_EQ(scan.take(100ms).text.size(), 64u);
}

TEST(PaySheetBillReference, OrderedDoublesHashedTheSameEveryTime) {
  CartState cart;
  cart.lines.push_back(CartLine{.lineId = "l1", .productId = "p1", .name = "ข้าว", .unitPrice = 100, .qty = 2});
  cart.memberId = "m_1";
  // The reference is made from these fields, so their order and form must not vary. Amounts are
  // doubles, written as 200.0, and an absent coupon is written as null instead of being left out;
  // either change would alter the reference of an unchanged bill.
  const auto fields = cardBillFields("0812223333", cart, 0, 200);
  std::vector<std::string> keys;
  for (const auto& item : fields.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"storeId", "lines", "discount", "coupon", "member", "delivery", "total"}));
  const std::string text = fields.dump();
  EXPECT_NE(text.find("\"total\":200.0"), std::string::npos) << text;
  EXPECT_NE(text.find("\"coupon\":null"), std::string::npos);
  const std::string reference = cardBillReference("0812223333", cart, 0, 200);
  EXPECT_EQ(reference.size(), 64u);
  EXPECT_EQ(reference, cardBillReference("0812223333", cart, 0, 200));
  // The cart is the same; the changed amounts alone must give another reference.
  EXPECT_NE(reference, cardBillReference("0812223333", cart, 20, 220));
}

TEST(PaySheetDisplay, MemberPointsForTheDisplay) {
  CartState none;
  EXPECT_EQ(pay_display::resolvedMemberPoints(none, {}), std::nullopt);
  CartState unknown;
  unknown.memberId = "m_x";
  EXPECT_EQ(pay_display::resolvedMemberPoints(unknown, {}), std::optional<int64_t>(0));
  Member member;
  member.id = "m_x";
  member.points = 42;
  EXPECT_EQ(pay_display::resolvedMemberPoints(unknown, {member}), std::optional<int64_t>(42));
  CartState held = unknown;
  held.memberPoints = 7;
  // Points held by the cart win over the list, 7 against 42. The list is asked only when the cart
  // has none, and a member found in neither place has 0, while no member at all gives no value.
  EXPECT_EQ(pay_display::resolvedMemberPoints(held, {member}), std::optional<int64_t>(7));
  const auto idle = pay_display::idle(ShopSettings{});
  EXPECT_EQ(idle.mode, CustomerDisplayMode::idle);
  EXPECT_EQ(idle.message, std::optional<std::string>("ยินดีต้อนรับ"));
}

}  // namespace
}  // namespace tamberlo

/*
 * Runs shift stores against simulated devices that share one clock and one set of cloud documents,
 * all held by the StoreWorld. A test builds a store for a device, drives it through opening, cash
 * moves, closing and pulls, and settles each returned future before looking at the outcome.
 * Results are read back from the store itself, from a second store on the same device, or from the
 * shop's cloud document. Because time moves only when a test advances the clock, the tests decide
 * exactly which copy of a shift has the later activity.
 */
#include "services/shift/shift_store.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/pref_keys.hpp"
#include "tests/support/store_world.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

constexpr const char* kShop = "0891234567";
constexpr const char* kOtherShop = "0897654321";

class ShiftStoreTest : public ::testing::Test {
 protected:
  // Hydrates from the device's preferences before returning, so a second call for the same device
  // stands for an app restart. The callback captures the id by value because the store may ask for
  // it after this function has returned.
  std::unique_ptr<ShiftStore> storeOn(testing::StoreDevice& device, std::string deviceId) {
    auto store = std::make_unique<ShiftStore>(device.preferences, device.fence, device.listSync, w.clock, device.logger,
                                              [deviceId] { return Future<std::string>::value(deviceId); });
    w.settle(store->hydrate());
    return store;
  }
  // Settling a failed future throws its error here, and the text is what the tests compare. The
  // "(accepted)" result matches no refusal text, so an operation that wrongly succeeds fails the
  // comparison instead of passing unnoticed.
  template <class T>
  std::string refusalOf(const Future<T>& future) {
    try {
      w.settle(future);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(accepted)";
  }
  CashShift open(ShiftStore& store, const std::string& shop = kShop) {
    return w.settle(store.openShift(w.clock.now(), "st_1", "ploy", shop, 1000));
  }
  Json cloudShifts(const std::string& shop = kShop) { return w.document("shopShifts/" + shop)["shifts"]; }

  testing::StoreWorld w;
};

TEST_F(ShiftStoreTest, OperationsRefuseWithTheirTextsAndChangeNothing) {
  auto store = storeOn(w.a, "dev_a");
  const CashShift shift = open(*store);
  EXPECT_EQ(shift.deviceId, "dev_a");
  EXPECT_EQ(store->active()->id, shift.id);
  EXPECT_EQ(refusalOf(store->openShift(w.clock.now(), "st_2", "nok", kOtherShop, 0)), "มีกะที่เปิดอยู่แล้ว")
      << "one open shift per device, whatever the shop";

  // Each value needs its own guard: NaN makes every ordered comparison false, so a test for amount
  // <= 0 would let it through, and infinity really is greater than 0.
  for (double amount : {0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(refusalOf(store->addCashMove(shift.id, false, amount, "", "st_1", "ploy")), "จำนวนเงินต้องมากกว่า 0")
        << amount;
  }
  EXPECT_TRUE(store->byId(shift.id)->cashMoves.empty());
  // The amount is valid here, so the refusal can only come from the unknown shift id.
  EXPECT_EQ(refusalOf(store->addCashMove("nope", false, 10, "", "st_1", "ploy")), "ไม่พบกะที่เปิดอยู่");

  // Moves the clock off the opening time, so the check on the cash move's time cannot pass with
  // the time of opening.
  w.clock.advance(1h);
  const CashShift moved = w.settle(store->addCashMove(shift.id, true, 50, "  ทอนลูกค้า ", "st_1", "ploy"));
  ASSERT_EQ(moved.cashMoves.size(), 1u);
  EXPECT_EQ(moved.cashMoves[0].kind, CashMoveKind::cashOut);
  EXPECT_EQ(moved.cashMoves[0].note, "ทอนลูกค้า");
  EXPECT_EQ(moved.cashMoves[0].at, w.clock.now());

  // The figures balance: 1000 at opening plus 200 in cash sales minus the 50 paid out gives the
  // 1150 counted at closing.
  const ShiftSalesSummary summary{.salesTotal = 300, .salesCount = 3, .cashSales = 200, .voidedCount = 1};
  const CashShift closed = w.settle(store->closeShift(shift.id, 1150, "ครบ", "st_2", "nok", summary));
  EXPECT_EQ(closed.closedAt, w.clock.now());
  EXPECT_EQ(closed.closingCashCounted, 1150);
  EXPECT_EQ(closed.salesCount, 3);
  EXPECT_EQ(closed.cashSales, 200);
  EXPECT_EQ(closed.voidedCount, 1);
  EXPECT_FALSE(store->active());
  EXPECT_EQ(store->history().size(), 1u);
  // Once closed, a shift gets the same refusal as an unknown id, for closing again and for cash
  // moves alike.
  EXPECT_EQ(refusalOf(store->closeShift(shift.id, 1, "", "st_2", "nok", summary)), "ไม่พบกะที่เปิดอยู่");
  EXPECT_EQ(refusalOf(store->addCashMove(shift.id, false, 10, "", "st_1", "ploy")), "ไม่พบกะที่เปิดอยู่");
  EXPECT_EQ(cloudShifts()[0]["closingCashCounted"], 1150.0) << "each change is pushed";
}

TEST_F(ShiftStoreTest, ShiftsSurviveARestartAndABadStoredValueLeavesTheStoreEmpty) {
  auto store = storeOn(w.a, "dev_a");
  const CashShift first = open(*store);
  // The first shift has to be closed before the second can open, since a device holds one open
  // shift even across shops.
  w.settle(store->closeShift(first.id, 1000, "", "st_1", "ploy", {}));
  // Gives the second shift a later opening time, which the newest-first order below depends on.
  w.clock.advance(1h);
  const CashShift second = open(*store, kOtherShop);

  auto restarted = storeOn(w.a, "dev_a");
  ASSERT_EQ(restarted->all().size(), 2u);
  EXPECT_EQ(restarted->all()[0].id, second.id) << "newest opened first";
  EXPECT_EQ(restarted->active()->id, second.id);
  EXPECT_EQ(restarted->forStore(kShop).size(), 1u);

  // Three kinds of damage: an object where a list belongs, text that is not JSON, and a list whose
  // rows are a number, a string and an object with nothing but an id. Hydrating must neither throw
  // nor keep a partial row.
  for (const char* stored : {R"({"id":"x"})", "not json", "[1, \"x\", {\"id\":\"bad\"}]"}) {
    w.a.preferences.setString(pref_keys::kCashShifts, stored);
    EXPECT_TRUE(storeOn(w.a, "dev_a")->all().empty()) << stored;
  }
}

TEST_F(ShiftStoreTest, ActivityTimeIsTheLatestOfOpeningClosingAndCashMoves) {
  struct Case {
    Json row;
    std::optional<DateTime> expected;
  };
  // In the third row the null closing time, the move that is plain text and the move with an
  // unreadable time are all skipped, so the 05:00 move wins over the 02:00 opening. With no
  // readable time at all the answer is empty.
  const std::vector<Case> cases = {
      {{{"openedAt", "2026-03-10T02:00:00.000Z"}}, DateTime::utc(2026, 3, 10, 2)},
      {{{"openedAt", "2026-03-10T02:00:00.000Z"}, {"closedAt", "2026-03-10T09:00:00.000Z"}},
       DateTime::utc(2026, 3, 10, 9)},
      {{{"openedAt", "2026-03-10T02:00:00.000Z"},
        {"closedAt", nullptr},
        {"cashMoves", {{{"at", "2026-03-10T05:00:00.000Z"}}, "text", {{"at", "garbage"}}}}},
       DateTime::utc(2026, 3, 10, 5)},
      {{{"openedAt", "garbage"}}, std::nullopt},
      {Json::object(), std::nullopt},
  };
  for (const auto& c : cases) {
    const auto at = ShiftStore::activityTime(c.row);
    EXPECT_EQ(at.has_value(), c.expected.has_value()) << c.row.dump();
    // Neither time being before the other means they are the same instant. The guard keeps a
    // missing value from being dereferenced after the check above has failed.
    if (at && c.expected) EXPECT_FALSE(at->isBefore(*c.expected) || c.expected->isBefore(*at)) << c.row.dump();
  }
}

TEST_F(ShiftStoreTest, APullTakesLaterActivityAndLeavesOtherShopsAlone) {
  auto store = storeOn(w.a, "dev_a");
  const CashShift other = open(*store, kOtherShop);
  w.settle(store->closeShift(other.id, 1000, "", "st_1", "ploy", {}));
  const CashShift shift = open(*store);

  // The cloud copy of this shift has a later cash move; a second row is
  // another till's.
  Json later = shift.toJson();
  // The clock has not moved since opening, so a move one hour ahead makes the cloud row's activity
  // strictly later than the local one.
  later["cashMoves"] = Json::array({CashMove{.id = "m1", .at = w.clock.now().add(1h), .amount = 20}.toJson()});
  Json theirs = shift.toJson();
  theirs["id"] = "their-shift";
  theirs["deviceId"] = "dev_b";
  w.putDocument(std::string("shopShifts/") + kShop, {{"storeId", kShop}, {"shifts", {later, theirs}}});
  const ShopCloudSyncResult result = w.settle(store->pullFromCloud(kShop));
  EXPECT_TRUE(result.ok) << result.message;
  EXPECT_EQ(store->lastCloudResult(), result);
  EXPECT_EQ(store->byId(shift.id)->cashMoves.size(), 1u);
  EXPECT_TRUE(store->byId("their-shift"));
  EXPECT_TRUE(store->byId(other.id)) << "the other shop's shift stays";

  // Equal activity keeps the local copy.
  Json same = store->byId(shift.id)->toJson();
  // Only the note differs, and it does not count as activity, so a tie settled in the cloud's
  // favour would show up as "cloud" below.
  same["note"] = "cloud";
  w.putDocument(std::string("shopShifts/") + kShop, {{"storeId", kShop}, {"shifts", {same}}});
  w.settle(store->pullFromCloud(kShop));
  EXPECT_EQ(store->byId(shift.id)->note, "");

  // A missing shop id comes back as a failed result, not as an exception; settle would throw
  // otherwise.
  const ShopCloudSyncResult noShop = w.settle(store->pullFromCloud(""));
  EXPECT_FALSE(noShop.ok);
  EXPECT_EQ(noShop.message, "ไม่พบรหัสร้าน");
}

TEST_F(ShiftStoreTest, TwoTillsEachRunTheirOwnShiftAfterPullingTheOthers) {
  auto a = storeOn(w.a, "dev_a");
  auto b = storeOn(w.b, "dev_b");
  const CashShift shiftA = open(*a);
  w.settle(b->pullFromCloud(kShop));
  ASSERT_TRUE(b->byId(shiftA.id)) << "the other till's shift is listed";
  // The pulled shift is still open, but it carries dev_a, so it does not become this till's active
  // shift or block opening one here.
  EXPECT_FALSE(b->active());

  const CashShift shiftB = open(*b);
  w.settle(a->pullFromCloud(kShop));
  EXPECT_EQ(a->active()->id, shiftA.id);
  EXPECT_EQ(b->active()->id, shiftB.id);
  EXPECT_EQ(refusalOf(b->addCashMove(shiftA.id, false, 10, "", "st_9", "b")), "ไม่พบกะที่เปิดอยู่")
      << "never changes another till's shift";

  w.clock.advance(1h);
  w.settle(a->addCashMove(shiftA.id, false, 100, "", "st_1", "a"));
  w.settle(b->addCashMove(shiftB.id, true, 30, "", "st_9", "b"));
  w.settle(a->closeShift(shiftA.id, 1100, "", "st_1", "a", {}));
  // Brings the first till's closed shift over before the second till closes its own and pushes.
  w.settle(b->pullFromCloud(kShop));
  w.settle(b->closeShift(shiftB.id, 970, "", "st_9", "b", {}));
  w.settle(a->pullFromCloud(kShop));

  // Both tills must end with identical figures: 1000 + 100 = 1100 for the first and 1000 - 30 =
  // 970 for the second. Two cloud rows show that neither till's push dropped or doubled the
  // other's shift.
  for (ShiftStore* store : {a.get(), b.get()}) {
    EXPECT_EQ(store->byId(shiftA.id)->cashMoves.at(0).amount, 100);
    EXPECT_EQ(store->byId(shiftA.id)->closingCashCounted, 1100);
    EXPECT_EQ(store->byId(shiftB.id)->cashMoves.at(0).kind, CashMoveKind::cashOut);
    EXPECT_EQ(store->byId(shiftB.id)->closingCashCounted, 970);
  }
  EXPECT_EQ(cloudShifts().size(), 2u);
}

TEST_F(ShiftStoreTest, AShiftThatNamesNoTillCountsAsThisTillsOwn) {
  Json legacy = CashShift{.id = "old", .storeId = kShop, .openedAt = w.clock.now()}.toJson();
  // Without this key the row has no owner. It must be stored before the store is built, because
  // storeOn hydrates at once.
  legacy.erase("deviceId");
  w.a.preferences.setString(pref_keys::kCashShifts, Json::array({legacy}).dump());
  auto store = storeOn(w.a, "dev_a");
  EXPECT_EQ(store->active()->id, "old");
  EXPECT_EQ(refusalOf(store->openShift(w.clock.now(), "st_1", "ploy", kShop, 0)), "มีกะที่เปิดอยู่แล้ว");
  EXPECT_EQ(w.settle(store->addCashMove("old", false, 5, "", "st_1", "ploy")).cashMoves.size(), 1u);
}

}  // namespace
}  // namespace tamberlo

/*
 * Exercises the stores that keep whole lists: after-sales cases, expenses and stock withdrawals.
 * On a device the rows of several shops share one stored list, while the cloud has one document
 * per shop. A pull checks the document, merges its rows with the local ones by id and pushes back
 * when the cloud lacks a local row. It answers with a success flag, a message for the user and a
 * row count. A pull that fails leaves the local rows as they are.
 */
#include "services/stores/list_store.hpp"

#include <gtest/gtest.h>

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "services/stores/after_sales_store.hpp"
#include "services/stores/expense_store.hpp"
#include "services/stores/stock_withdraw_store.hpp"
#include "tests/support/store_world.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using testing::StoreDevice;

constexpr const char* kListShop = "0812223333";
constexpr const char* kOtherShop = "0898887777";
// A pull for this shop stays on the device and answers with the demo message.
constexpr const char* kDemoShop = "0812345678";
// The shop-scope format error as the sync reports it.
constexpr const char* kOtherShopText = "รูปแบบข้อมูลไม่ถูกต้อง: ข้อมูลชุดนี้ไม่ตรงกับร้านที่กำลังซิงค์";

Json afterSalesCase(const std::string& id, const std::string& name, std::optional<std::string> updatedAt) {
  Json row = {{"id", id}, {"storeId", kListShop}, {"customerName", name}, {"createdAt", "2026-03-01T08:00:00.000"}};
  // Without a time the field is left out altogether, which gives the "missing" case below.
  if (updatedAt) row["updatedAt"] = *updatedAt;
  return row;
}

Json listDocument(const std::string& field, Json rows) {
  // The schema value is one the store doesn't write. If it changes after a pull, the store has
  // written the document back.
  return {{"storeId", kListShop}, {"updatedAt", "2026-03-09T10:00:00.000"}, {field, std::move(rows)}, {"schema", "x"}};
}

class ListStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<AfterSalesStore> afterSales(StoreDevice& device) {
    auto store = std::make_unique<AfterSalesStore>(device.preferences, device.fence, device.listSync, world_.clock,
                                                   device.logger);
    // The stored rows are read in before a test gets the store, so it can add and compare right
    // away.
    world_.settle(store->hydrate());
    return store;
  }
  std::unique_ptr<ExpenseStore> expenses(StoreDevice& device) {
    auto store =
        std::make_unique<ExpenseStore>(device.preferences, device.fence, device.listSync, world_.clock, device.logger);
    world_.settle(store->hydrate());
    return store;
  }
  // The amount is fixed, as the tests tell expenses apart by title, shop and spent date.
  NewExpense expense(const std::string& shop, const std::string& title, DateTime spentAt) {
    return {.storeId = shop, .title = title, .amount = 100, .spentAt = spentAt};
  }

  testing::StoreWorld world_;
};

TEST_F(ListStoreTest, PullKeepsTheLocalRowUnlessTheCloudsTimeIsLater) {
  struct Case {
    const char* name;
    std::optional<std::string> cloudTime;
    const char* expected;
  };
  // The local row is dated 5 March, 10:00. The cloud wins with 6 March, but not with the same
  // time, an earlier one or none, so a tie goes to the device.
  const Case cases[] = {
      {"equal", "2026-03-05T10:00:00.000", "local"},
      {"earlier", "2026-03-04T10:00:00.000", "local"},
      {"later", "2026-03-06T10:00:00.000", "cloud"},
      {"missing", std::nullopt, "local"},
  };
  for (const auto& c : cases) {
    // A world of its own for each case, so no row or document is carried over from the one before.
    testing::StoreWorld world;
    world.a.preferences.setString(pref_keys::kAfterSales,
                                  Json::array({afterSalesCase("as_1", "local", "2026-03-05T10:00:00.000")}).dump());
    world.putDocument(std::string("shopAfterSales/") + kListShop,
                      listDocument("cases", Json::array({afterSalesCase("as_1", "cloud", c.cloudTime)})));
    // No hydrate call here: the pull on its own has to take the stored local rows into account.
    AfterSalesStore store(world.a.preferences, world.a.fence, world.a.listSync, world.clock, world.a.logger);
    auto result = world.settle(store.pullFromCloud(kListShop));
    // The count is 1 in all four cases, also when the local row is kept. It stands for the rows
    // found in the cloud, not for the rows taken over.
    EXPECT_EQ(result, (ShopCloudSyncResult{true, "", 1})) << c.name;
    ASSERT_EQ(store.forStore(kListShop).size(), 1u) << c.name;
    EXPECT_EQ(store.forStore(kListShop)[0].customerName, c.expected) << c.name;
  }
}

TEST_F(ListStoreTest, PushesBackOnlyWhenTheCloudLacksALocalId) {
  struct Case {
    const char* name;
    Json cloudRows;
    bool pushedBack;
  };
  // The device holds as_1 and as_2. In the first case the cloud lacks as_2 and must receive it; in
  // the second it holds both plus as_3, so there is nothing to send.
  const Case cases[] = {
      {"cloud lacks as_2", Json::array({afterSalesCase("as_1", "x", "2026-03-05T10:00:00.000")}), true},
      {"cloud has both",
       Json::array({afterSalesCase("as_1", "x", "2026-03-05T10:00:00.000"),
                    afterSalesCase("as_2", "y", "2026-03-05T10:00:00.000"),
                    afterSalesCase("as_3", "z", "2026-03-05T10:00:00.000")}),
       false},
  };
  for (const auto& c : cases) {
    testing::StoreWorld world;
    world.a.preferences.setString(pref_keys::kAfterSales,
                                  Json::array({afterSalesCase("as_1", "x", "2026-03-05T10:00:00.000"),
                                               afterSalesCase("as_2", "y", "2026-03-05T10:00:00.000")})
                                      .dump());
    const std::string path = std::string("shopAfterSales/") + kListShop;
    world.putDocument(path, listDocument("cases", c.cloudRows));
    AfterSalesStore store(world.a.preferences, world.a.fence, world.a.listSync, world.clock, world.a.logger);
    world.settle(store.pullFromCloud(kListShop));
    const auto doc = world.document(path);
    // A new schema value reveals the write. Looking at the ids alone wouldn't do, because as_2 is
    // in the document either way.
    EXPECT_EQ(doc["schema"] == "after_sales_v1", c.pushedBack) << c.name;
    std::set<std::string> ids;
    for (const auto& row : doc["cases"]) ids.insert(row["id"].get<std::string>());
    EXPECT_TRUE(ids.contains("as_2")) << c.name;
    // The merged list is the cloud's rows plus the one it lacked: 1 + 1 = 2 in the first case and
    // 3 + 0 = 3 in the second.
    EXPECT_EQ(store.forStore(kListShop).size(), c.cloudRows.size() + (c.pushedBack ? 1 : 0)) << c.name;
  }
}

TEST_F(ListStoreTest, DemoAndDeviceOnlyPullsAnswerInThaiAndTouchNoDocument) {
  const std::string deviceOnly = "0861112222";
  // Registers the shop as one that lives on this device, which gives its pulls a message of their
  // own.
  world_.settle(world_.a.scope.installForNewAccount(deviceOnly));
  auto store = expenses(world_.a);
  // Both shops get a row before the pulls, so the empty collection at the end also proves that
  // adding sent nothing.
  world_.settle(store->add(expense(deviceOnly, "ค่าน้ำ", DateTime::local(2026, 3, 9))));
  world_.settle(store->add(expense(kDemoShop, "ค่าไฟ", DateTime::local(2026, 3, 9))));
  struct Case {
    std::string shop;
    const char* message;
  };
  const Case cases[] = {
      {deviceOnly, "ร้านนี้ใช้บนเครื่องนี้ ข้อมูลยังไม่เชื่อมคลาวด์หรือเครื่องอื่น"},
      {kDemoShop, "โหมดเดโม่ · บันทึกข้อมูลในเครื่องนี้ ไม่ส่งข้อมูลทดลองขึ้นคลาวด์"},
  };
  for (const auto& c : cases) {
    auto result = world_.settle(store->pullFromCloud(c.shop));
    // Staying off the cloud is no failure: the pull reports success, explains itself in the
    // message and counts 0 rows.
    EXPECT_EQ(result, (ShopCloudSyncResult{true, c.message, 0})) << c.shop;
  }
  EXPECT_TRUE(world_.cloud.list(CollectionPath("shopExpenses")).empty());
  EXPECT_EQ(store->forStore(deviceOnly).size(), 1u);
}

TEST_F(ListStoreTest, TwoDevicesShareExpensesThroughFailedPushes) {
  auto onA = expenses(world_.a);
  auto onB = expenses(world_.b);
  // Enough failures to use up the attempts of a single push. The add must still complete and keep
  // its row on the device.
  world_.a.client.faults().failNext(3, "unavailable");
  auto added = world_.settle(onA->add(expense(kListShop, "ค่าเช่า", DateTime::local(2026, 3, 9))));
  EXPECT_TRUE(world_.document(std::string("shopExpenses/") + kListShop).is_null()) << "every push attempt failed";
  EXPECT_EQ(onA->forStore(kListShop).size(), 1u);

  // B has nothing yet: its pull finds no document.
  EXPECT_EQ(world_.settle(onB->pullFromCloud(kListShop)), (ShopCloudSyncResult{true, "", 0}));
  // Creates the document with B's row alone, so A's next pull finds one row there and misses its
  // own.
  world_.settle(onB->add(expense(kListShop, "ค่าแรง", DateTime::local(2026, 3, 8))));
  // A's pull merges B's row in and pushes its own back.
  EXPECT_EQ(world_.settle(onA->pullFromCloud(kListShop)), (ShopCloudSyncResult{true, "", 1}));
  // B now finds both rows, its own and the one A pushed back after merging. A's count above was 1
  // although A then held two, since it counts what the document had.
  EXPECT_EQ(world_.settle(onB->pullFromCloud(kListShop)).count, 2);
  ASSERT_EQ(onB->forStore(kListShop).size(), 2u);
  // 9 March comes before 8 March, although B added its own row before it learned of A's.
  EXPECT_EQ(onB->forStore(kListShop)[0].id, added.id) << "newest spent date first";
  EXPECT_EQ(*onB->lastPull(), (ShopCloudSyncResult{true, "", 2}));
}

TEST_F(ListStoreTest, PullFailuresKeepTheLocalRows) {
  auto store = expenses(world_.a);
  // The row that each failing pull below must leave in place.
  world_.settle(store->add(expense(kListShop, "ค่าเช่า", DateTime::local(2026, 3, 9))));
  const std::string path = std::string("shopExpenses/") + kListShop;
  struct Case {
    const char* name;
    Json document;
    const char* message;
  };
  // The first case fails on the list itself; the others carry something that doesn't belong to the
  // shop, be it the document, a row or an element that is no object. One bad row is enough to
  // reject the document as a whole.
  const Case cases[] = {
      {"not a list", {{"storeId", kListShop}, {"expenses", "x"}}, "รูปแบบข้อมูลบนคลาวด์ไม่ถูกต้อง"},
      {"other shop", {{"storeId", kOtherShop}, {"expenses", Json::array()}}, kOtherShopText},
      {"row of another shop", listDocument("expenses", Json::array({{{"id", "e_x"}, {"storeId", kOtherShop}}})),
       kOtherShopText},
      {"element not an object", listDocument("expenses", Json::array({1})), kOtherShopText},
  };
  for (const auto& c : cases) {
    // Replaces the document the add has pushed, and later the one from the previous case.
    world_.putDocument(path, c.document);
    auto result = world_.settle(store->pullFromCloud(kListShop));
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_EQ(result.message, c.message) << c.name;
    EXPECT_EQ(store->forStore(kListShop).size(), 1u) << c.name;
  }
  // An empty shop id is answered with a failed result and its own message, not with an exception.
  EXPECT_EQ(world_.settle(store->pullFromCloud("")), (ShopCloudSyncResult{false, "ไม่พบรหัสร้าน", 0}));
}

TEST_F(ListStoreTest, EachShopKeepsItsOwnNewestExpenses) {
  Json stored = Json::array();
  // Fills the shop up to its limit of 2000 rows, one minute apart, so e_a0 is the oldest and the
  // order is never a tie.
  for (int i = 0; i < 2000; ++i) {
    stored.push_back(ShopExpense{.id = "e_a" + std::to_string(i),
                                 .storeId = kListShop,
                                 .title = "a",
                                 .spentAt = DateTime::local(2026, 1, 1).add(std::chrono::minutes(i))}
                         .toJson());
  }
  // Older than all rows of the full shop. A limit counted over both shops together would drop this
  // row first.
  stored.push_back(
      ShopExpense{.id = "e_b", .storeId = kOtherShop, .title = "b", .spentAt = DateTime::local(2025, 1, 1)}.toJson());
  world_.a.preferences.setString(pref_keys::kExpenses, stored.dump());
  auto store = expenses(world_.a);

  // Dated before e_a0 while the shop is full, so the new row itself would be the one to go. The
  // add is refused instead of appearing to work and losing the expense.
  auto tooOld = store->add(expense(kListShop, "เก่า", DateTime::local(2025, 12, 31)));
  // Runs the loop without settling the future, so that its error can be looked at below.
  world_.loop.runUntilIdle();
  ASSERT_TRUE(tooOld.hasError());
  EXPECT_THROW(tooOld.get(), StateError);
  EXPECT_EQ(store->forStore(kListShop).size(), 2000u);

  // Newer than the rest, so it is taken in and pushes out e_a0; the count stays at 2000 and e_a1
  // becomes the last row.
  world_.settle(store->add(expense(kListShop, "ใหม่", DateTime::local(2026, 3, 9))));
  world_.settle(store->add(expense(kOtherShop, "ใหม่ b", DateTime::local(2026, 3, 9))));
  const auto rows = store->forStore(kListShop);
  ASSERT_EQ(rows.size(), 2000u);
  EXPECT_EQ(rows.front().title, "ใหม่");
  EXPECT_EQ(rows.back().id, "e_a1") << "the shop's own oldest left";
  EXPECT_EQ(store->forStore(kOtherShop).size(), 2u) << "the other shop's old row stays";
}

TEST_F(ListStoreTest, AFenceRefusedWriteLosesNoRowInMemory) {
  auto store = expenses(world_.a);
  // From here on the fence refuses writes for this shop, while the store is already hydrated.
  world_.settle(world_.a.fence.install({kListShop}));
  // The add still completes and returns its row, although it can't be saved to the preferences.
  auto added = world_.settle(store->add(expense(kListShop, "ค่าเช่า", DateTime::local(2026, 3, 9))));
  ASSERT_EQ(store->forStore(kListShop).size(), 1u);
  EXPECT_EQ(store->forStore(kListShop)[0].id, added.id);
  // The key may not have been written at all, hence the empty fallback. Either way the new id must
  // not be in the stored text.
  EXPECT_EQ(world_.a.preferences.getString(pref_keys::kExpenses).value_or("").find(added.id), std::string::npos);
}

TEST_F(ListStoreTest, UnknownExpenseEditsChangeNothing) {
  auto store = expenses(world_.a);
  auto added = world_.settle(store->add(expense(kListShop, "ค่าเช่า", DateTime::local(2026, 3, 9))));
  // An edit under a known id replaces the row both on the device and in the cloud document.
  world_.settle(store->update(added.copyWith({.title = "ค่าเช่าร้าน"})));
  EXPECT_EQ(store->forStore(kListShop)[0].title, "ค่าเช่าร้าน");
  EXPECT_EQ(world_.document(std::string("shopExpenses/") + kListShop)["expenses"][0]["title"], "ค่าเช่าร้าน");
  // A full copy under another id: an update that inserted unknown rows would show up as a second
  // expense.
  ShopExpense unknown = added;
  unknown.id = "e_unknown";
  world_.settle(store->update(unknown));
  world_.settle(store->remove("e_unknown"));
  EXPECT_EQ(store->forStore(kListShop).size(), 1u);
  world_.settle(store->remove(added.id));
  EXPECT_TRUE(store->forStore(kListShop).empty());
  // The removal has to reach the cloud as well; a row left there would come back with the next
  // pull.
  EXPECT_TRUE(world_.document(std::string("shopExpenses/") + kListShop)["expenses"].empty());
}

TEST_F(ListStoreTest, WithdrawalsKeepTheirLinesAndTakeTheCloudsCopy) {
  StockWithdrawStore store(world_.a.preferences, world_.a.fence, world_.a.listSync, world_.clock, world_.a.logger);
  std::vector<StockWithdrawLine> lines{{.productId = "p_1", .productName = "น้ำ", .qty = 2}};
  auto added = world_.settle(store.add({.storeId = kListShop, .lines = lines}));
  // Changes the caller's list after the add. The stored withdrawal must keep its own lines and
  // still say 2.
  lines[0].qty = 9;
  EXPECT_EQ(store.forStore(kListShop)[0].lines[0].qty, 2);
  EXPECT_TRUE(added.id.starts_with("w_"));

  auto doc = world_.document(std::string("shopStockWithdraw/") + kListShop);
  // Alters just the note of the row the device has pushed, as another device would.
  doc["withdrawals"][0]["note"] = "แก้บนเครื่องอื่น";
  world_.putDocument(std::string("shopStockWithdraw/") + kListShop, doc);
  world_.settle(store.pullFromCloud(kListShop));
  // The cloud's copy replaces the local one here without a later time being set, whereas an
  // after-sales case with an equal time keeps the device's row.
  EXPECT_EQ(store.forStore(kListShop)[0].note, "แก้บนเครื่องอื่น");
}

}  // namespace
}  // namespace tamberlo

/*
 * Runs stock counts through StockCountService and checks what they leave in the ledger, the
 * catalogue index, the stored products, the notifications and the shop's draft. The base fixture
 * puts lines in the draft and then applies entries built from them, so a test can see which lines
 * a save removes. The derived fixture drives the whole save, from typed lines through pull and
 * confirmation to applying, with callbacks that log their order. Helpers that start asynchronous
 * work settle it before returning, so assertions read finished state.
 */
#include "services/stock/stock_count_service.hpp"

#include <gtest/gtest.h>

#include "tests/support/catalog_save_world.hpp"

namespace tamberlo {
namespace {

using testing::CatalogSaveWorld;
constexpr const char* kCountServiceShop = CatalogSaveWorld::kShop;

class StockCountServiceTest : public ::testing::Test {
 protected:
  StockCountServiceTest() {
    // The last argument is the price, not the stock: p2 sells at 30. Both products start with a
    // stock of 10, which is why the tests below expect 10 wherever a count was not applied.
    world.add({CatalogSaveWorld::product("p1", "น้ำปลา", 10), CatalogSaveWorld::product("p2", "ไข่ไก่", 30)});
  }

  // Builds a new service on each call. Whatever has to survive from one call to the next, such as
  // a push followed by a read, lives in the world's members passed in here.
  StockCountService service() {
    return StockCountService({.catalog = world.catalog,
                              .ledger = world.ledger,
                              .patches = world.patches,
                              .drafts = world.drafts,
                              .alerts = world.alerts,
                              .notifications = world.notifications,
                              .scheduler = world.world.loop,
                              .clock = world.world.clock});
  }
  // The entry as the page holds it, its line in the draft.
  StockCountEntry entry(std::string id, std::optional<double> count, std::optional<double> price = std::nullopt) {
    StockCountDraftLine line{.productId = id, .qty = count, .price = price, .by = "เอ", .at = now};
    // Settled here, so the draft already holds the line by the time apply() starts. It also means
    // entry() needs working writes.
    world.world.settle(world.drafts.upsertLine(kCountServiceShop, line));
    return {.productId = std::move(id), .count = count, .price = price, .line = line};
  }
  StockCountApplyResult apply(std::vector<StockCountEntry> entries, std::string shop = kCountServiceShop) {
    return world.world.settle(service().apply(std::move(shop), std::move(entries), now));
  }
  StockCountDraft draft() { return world.world.settle(world.drafts.load(kCountServiceShop)); }

  CatalogSaveWorld world;
  DateTime now = DateTime::local(2026, 3, 10, 9, 30);
};

TEST_F(StockCountServiceTest, AStoredCountMovesTheLedgerTheCatalogueAndTheDraftOnce) {
  // Covers three cases in one save: a count alone, a price alone, and a product that was not added
  // to the catalogue. The last is skipped without turning the result into a refusal.
  const StockCountApplyResult saved = apply({entry("p1", 7), entry("p2", std::nullopt, 35), entry("p_gone", 3)});
  ASSERT_TRUE(saved.ok()) << saved.refusal;
  ASSERT_EQ(saved.applied.size(), 2u) << "a product the catalogue no longer holds is skipped";
  EXPECT_EQ(world.ledger.of("p1"), 7);
  EXPECT_EQ(world.indexed("p1")->stock, 7);
  EXPECT_EQ(world.indexed("p2")->price, 35);
  EXPECT_EQ(world.indexed("p2")->stock, 10) << "a price alone keeps the ledger's stock";
  EXPECT_EQ(world.stored("p1")->stock, 7);
  EXPECT_EQ(world.stored("p2")->price, 35);
  // Two products change, yet the revision moves once for the whole save.
  EXPECT_EQ(world.revisionChanges, 1);
  EXPECT_EQ(world.titles(), (std::vector<std::string>{"ปรับจำนวนสต็อก", "ปรับราคา"}));
  // This 2 is not the size of applied. It counts p1 and p_gone, the entries with a quantity, and
  // leaves out p2, which has only a price; applied holds p1 and p2.
  EXPECT_EQ(world.notifications.entries().front().body, "บันทึกการนับสต็อก 2 รายการ (หลายเครื่อง)")
      << "every counted value, the skipped one too";
  EXPECT_EQ(world.notifications.entries().back().body, "ไข่ไก่ · 30 → 35 บาท");
  const StockCountDraft left = draft();
  ASSERT_EQ(left.size(), 1u) << "the applied lines leave the draft";
  EXPECT_TRUE(left.find("p_gone"));
}

TEST_F(StockCountServiceTest, ARefusedProductChangesNothingAndKeepsItsLine) {
  // An archived product is still found in the index, unlike p_gone above, so its entry is refused
  // rather than skipped.
  world.world.settle(world.patches.archive(kCountServiceShop, *world.indexed("p2")));
  const StockCountApplyResult saved = apply({entry("p1", 7), entry("p2", 8, 40)});
  EXPECT_EQ(saved.refusal, "สินค้านี้ถูกลบแล้ว กรุณาโหลดรายการใหม่");
  // The refusal covers p2 alone: p1 is applied in the same call, so a result can carry both a
  // refusal and applied entries.
  ASSERT_EQ(saved.applied.size(), 1u);
  EXPECT_EQ(saved.applied[0].productId, "p1");
  EXPECT_EQ(world.ledger.of("p1"), 7);
  EXPECT_EQ(world.ledger.of("p2"), 10);
  EXPECT_EQ(world.indexed("p2")->stock, 10);
  EXPECT_EQ(world.indexed("p2")->price, 30);
  EXPECT_EQ(world.titles(), std::vector<std::string>{"ปรับจำนวนสต็อก"}) << "no price change told for p2";
  // A refused count is left out of the total, so two counted entries give 1 here, whereas a
  // skipped one is included.
  EXPECT_EQ(world.notifications.entries().front().body, "บันทึกการนับสต็อก 1 รายการ (หลายเครื่อง)");
  const StockCountDraft left = draft();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.find("p2")->qty, 8);
}

TEST_F(StockCountServiceTest, ACountTheDeviceCannotStoreChangesNoHolder) {
  // Built before writes start failing, because entry() stores its draft lines; the check for two
  // remaining lines depends on them.
  std::vector<StockCountEntry> entries{entry("p1", 7), entry("p2", 8, 40)};
  world.failWrites(true);
  const StockCountApplyResult saved = apply(std::move(entries));
  world.failWrites(false);
  EXPECT_FALSE(saved.ok());
  EXPECT_FALSE(saved.refusal.empty());
  EXPECT_TRUE(saved.applied.empty());
  // With nothing stored, the ledger and the index must keep their old values too, otherwise memory
  // would show a count that the device does not hold.
  EXPECT_EQ(world.ledger.of("p1"), 10);
  EXPECT_EQ(world.indexed("p1")->stock, 10);
  EXPECT_EQ(world.indexed("p2")->price, 30);
  EXPECT_EQ(world.revisionChanges, 0);
  EXPECT_TRUE(world.notifications.entries().empty());
  EXPECT_EQ(draft().size(), 2u);
}

TEST_F(StockCountServiceTest, WithoutAShopTheCountIsAppliedInMemoryOnly) {
  // The entry's line is still written under the default shop; only the apply call gets the empty
  // shop id. That is what lets the last check show that the draft was not touched.
  const StockCountApplyResult saved = apply({entry("p1", 7)}, "");
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(world.ledger.of("p1"), 7);
  EXPECT_FALSE(world.stored("p1"));
  EXPECT_EQ(draft().size(), 1u) << "the shop's draft is left alone";
}

TEST_F(StockCountServiceTest, AReadTakesTheLocalDraftOrTheMergeAfterAPull) {
  world.world.settle(service().push(kCountServiceShop, {StockCountDraftLine{.productId = "p1", .qty = 4, .at = now}}));
  const StockCountDraftRead local = world.world.settle(service().read(kCountServiceShop, false));
  ASSERT_TRUE(local.ok);
  EXPECT_EQ(local.draft.find("p1")->qty, 4);
  // The pull merges into the line pushed above instead of adding a second one for p1, so the size
  // stays 1.
  const StockCountDraftRead pulled = world.world.settle(service().read(kCountServiceShop, true));
  EXPECT_TRUE(pulled.ok);
  EXPECT_EQ(pulled.draft.size(), 1u);
}

// A save as the page runs it, recording the order of its calls.
class StockCountSaveTest : public StockCountServiceTest {
 protected:
  // Builds a request with one typed line, p1 counted as 7. The callbacks write into this fixture,
  // so it has to outlive the save; the caller supplies only the answer to the confirmation.
  StockCountSaveRequest request(std::function<Future<bool>()> confirm, std::string shop = kCountServiceShop) {
    return {.storeId = std::move(shop),
            .typed = {StockCountDraftLine{.productId = "p1", .qty = 7, .by = "เอ", .at = now}},
            .showPulled =
                [this](const StockCountDraftRead& read) {
                  calls.push_back("pulled");
                  pulled = read;
                },
            .confirm =
                [this, confirm] {
                  calls.push_back("confirm");
                  return confirm();
                },
            .entries =
                [this](DateTime at) {
                  calls.push_back("entries");
                  entriesAt = at;
                  // Matches the typed line field by field, timestamp included, so the entry refers
                  // to the line the save has just put in the draft.
                  const StockCountDraftLine line{.productId = "p1", .qty = 7, .by = "เอ", .at = now};
                  return std::vector<StockCountEntry>{{.productId = "p1", .count = 7, .line = line}};
                }};
  }
  StockCountSaveResult save(StockCountSaveRequest r) { return world.world.settle(service().save(std::move(r))); }

  std::vector<std::string> calls;
  std::optional<StockCountDraftRead> pulled;
  std::optional<DateTime> entriesAt;
};

TEST_F(StockCountSaveTest, TheTypedLinesAndTheOtherDevicesReachTheDraftBeforeTheCountIsAskedFor) {
  // Counted on another device meanwhile.
  world.world.settle(world.drafts.upsertLine(kCountServiceShop, {.productId = "p2", .qty = 3, .by = "บี", .at = now}));
  // Only p1 is typed and returned by the entries callback. The p2 line arrives through the draft
  // alone, so it is shown but not applied.
  const StockCountSaveResult saved = save(request([] { return Future<bool>::value(true); }));
  EXPECT_EQ(calls, (std::vector<std::string>{"pulled", "confirm", "entries"}));
  ASSERT_TRUE(pulled);
  EXPECT_EQ(pulled->draft.find("p1")->qty, 7) << "typed here, written before the pull";
  EXPECT_EQ(pulled->draft.find("p2")->qty, 3);
  // The entries callback receives the time of the world's clock, not the fixture's own now.
  EXPECT_EQ(entriesAt, world.world.clock.now());
  ASSERT_TRUE(saved.confirmed);
  ASSERT_TRUE(saved.applied.ok());
  ASSERT_EQ(saved.applied.applied.size(), 1u);
  EXPECT_EQ(world.ledger.of("p1"), 7);
  EXPECT_EQ(draft().size(), 1u) << "the other device's line waits for its own save";
}

TEST_F(StockCountSaveTest, ACountNotConfirmedAppliesNothing) {
  // A failed question has to end like a declined one: an unconfirmed result, not an error passed
  // on to the caller.
  const std::vector<std::pair<const char*, std::function<Future<bool>()>>> answers{
      {"declined", [] { return Future<bool>::value(false); }},
      {"the question failed", [] { return Future<bool>::failed(std::runtime_error("closed")); }},
  };
  for (const auto& [name, answer] : answers) {
    // Both answers run in the same fixture, so the log is emptied to keep the first round's calls
    // out of the second comparison.
    calls.clear();
    const StockCountSaveResult saved = save(request(answer));
    EXPECT_FALSE(saved.confirmed) << name;
    EXPECT_EQ(calls, (std::vector<std::string>{"pulled", "confirm"})) << name;
    EXPECT_EQ(world.ledger.of("p1"), 10) << name;
    EXPECT_EQ(draft().find("p1")->qty, 7) << name << ": the typed line stays in the draft";
  }
}

TEST_F(StockCountSaveTest, WithoutAShopNothingIsWrittenOrPulled) {
  const StockCountSaveResult saved = save(request([] { return Future<bool>::value(true); }, ""));
  // Without a shop there is no draft to pull, so showPulled is not called, but the confirmation is
  // still asked for.
  EXPECT_EQ(calls, (std::vector<std::string>{"confirm", "entries"}));
  EXPECT_TRUE(saved.confirmed);
  EXPECT_TRUE(draft().empty());
  EXPECT_EQ(world.ledger.of("p1"), 7) << "applied in memory";
}

}  // namespace
}  // namespace tamberlo

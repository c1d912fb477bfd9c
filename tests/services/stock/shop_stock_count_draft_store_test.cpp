/*
 * Checks the draft of a stock count, kept per shop as lines by product id, on two simulated
 * devices that share one cloud document. A new line is stored on the device and then pushed; a
 * pull merges the cloud's lines with the local ones by their times and pushes back what the cloud
 * lacks. Lines already applied to the stock leave a mark with their time, and the marks travel
 * with the document so that another device drops those lines too. Changes on one store run in a
 * chain, so several tests start the next before the last has finished. Failures are logged or
 * returned as a result.
 */
#include "services/stock/shop_stock_count_draft_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <memory>

#include "domain/models/common/json_error.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "tests/support/sqlite_file_faults.hpp"
#include "tests/support/store_world.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;
constexpr const char* kDraftShop = "0891112222";
// Repeats the shop's id from the line above, so the two constants must change together.
constexpr const char* kDraftDoc = "shopStockCountDraft/0891112222";

// Leaves price and cost unset; the quantity alone makes the line count as filled.
StockCountDraftLine countedLine(std::string productId, double qty, DateTime at, std::string by = "นิด") {
  return {.productId = std::move(productId), .qty = qty, .by = std::move(by), .at = at};
}

// Gives the keys in the draft's own order, for tests in which that order is part of the result.
std::vector<std::string> draftKeys(const StockCountDraft& draft) {
  std::vector<std::string> keys;
  for (const auto& [productId, line] : draft.entries()) keys.push_back(productId);
  return keys;
}

// Sorted by id, so two drafts can be compared when their lines arrived in a different order.
std::map<std::string, StockCountDraftLine> linesById(const StockCountDraft& draft) {
  return {draft.entries().begin(), draft.entries().end()};
}

class ShopStockCountDraftStoreTest : public ::testing::Test {
 protected:
  template <class T>
  T settle(Future<T> future) {
    return world.settle(future);
  }
  void settle(Future<void> future) { world.settle(future); }
  // Goes through the store's own load, so checks made with it see what the record reads as, not a
  // value kept by the test.
  StockCountDraft loaded(ShopStockCountDraftStore& store) { return settle(store.load(kDraftShop)); }
  // Counts from the clock's present time. The tests use it to make one line older or newer than
  // another.
  DateTime later(int seconds) { return world.clock.now().add(std::chrono::seconds(seconds)); }

  testing::StoreWorld world;
  // Two stores with separate preferences but one cloud behind them; what one learns of the other
  // comes through the document.
  ShopStockCountDraftStore a{world.a.till.services(), world.a.preferences};
  ShopStockCountDraftStore b{world.b.till.services(), world.b.preferences};
};

TEST_F(ShopStockCountDraftStoreTest, LinesReadAndWriteTheirJsonForm) {
  const DateTime at = DateTime::local(2026, 3, 10, 9, 5, 0);
  StockCountDraftLine line{.productId = "p1", .qty = 12, .price = 7.5, .by = "นิด", .at = at};
  // The id is written under two names, the quantity keeps its decimal form, and the unset cost is
  // left out.
  EXPECT_EQ(line.toJson().dump(),
            R"({"id":"p1","productId":"p1","qty":12.0,"price":7.5,"by":"นิด","at":"2026-03-10T09:05:00.000"})");
  EXPECT_EQ(StockCountDraftLine::fromJson(line.toJson(), world.clock.now()), line);

  const DateTime now = world.clock.now();
  // Covers three lenient readings at once: the product id is taken from "id" and trimmed, a whole
  // number serves as cost, and the time falls back to the one passed in.
  const auto read = StockCountDraftLine::fromJson(ordered_json::parse(R"({"id":" p9 ","cost":3,"at":"later"})"), now);
  EXPECT_EQ(read, (StockCountDraftLine{.productId = "p9", .cost = 3, .at = now}))
      << "the product id from \"id\", an unreadable time read as now";
  EXPECT_TRUE(StockCountDraftLine::fromJson(ordered_json::object(), now).isEmpty());
  // A field of the wrong type is not skipped but thrown, which is what makes a whole record or
  // pull fail in the tests below.
  for (const char* bad : {R"({"id":"p1","qty":"3"})", R"({"id":"p1","by":5})", R"({"id":"p1","price":true})"}) {
    EXPECT_THROW(StockCountDraftLine::fromJson(ordered_json::parse(bad), now), JsonTypeError) << bad;
  }
}

TEST_F(ShopStockCountDraftStoreTest, ALocalRecordWithOneBadLineLoadsEmpty) {
  const std::string key = ShopStockCountDraftStore::keyOf(kDraftShop);
  EXPECT_EQ(key, "tamberlo_stock_count_draft_v1_0891112222");
  // The text in p2's quantity throws, and that empties the whole draft, the good p1 included.
  world.a.preferences.setString(key, R"({"p1":{"id":"p1","qty":1},"p2":{"id":"p2","qty":"two"}})");
  EXPECT_TRUE(loaded(a).empty());
  EXPECT_TRUE(world.a.logger.contains("stock count draft load failed: "));

  // These faults drop just their own line. The key " p1 " is trimmed, and p4 shows that a missing
  // product id is not filled in from the key of a local record.
  world.a.preferences.setString(key, R"({" p1 ":{"id":"p1","qty":1}," ":{"id":"x","qty":1},"p2":5,)"
                                     R"("p3":{"id":"p3"},"p4":{"qty":2}})");
  EXPECT_EQ(draftKeys(loaded(a)), std::vector<std::string>{"p1"})
      << "blank keys, non-objects, empty lines and lines without a product id are left out";
  world.a.preferences.setString(key, "[1]");
  EXPECT_TRUE(loaded(a).empty());
  EXPECT_TRUE(settle(a.load(" ")).empty());
}

TEST_F(ShopStockCountDraftStoreTest, EachReadSeesTheStoredTextAndAnUntimedLineTakesTheTimeOfReading) {
  const std::string key = ShopStockCountDraftStore::keyOf(kDraftShop);
  settle(a.upsertLine(kDraftShop, countedLine("p1", 5, later(1))));
  EXPECT_EQ(loaded(a).find("p1")->qty, 5);
  // Written behind the store's back. A store that trusted its memory would still answer 5 here and
  // push it.
  world.a.preferences.setString(key, R"({"p1":{"id":"p1","qty":6,"at":"2026-03-10T08:00:00.000"}})");
  EXPECT_EQ(loaded(a).find("p1")->qty, 6) << "a record changed under the store is read again";
  settle(a.pushToCloud(kDraftShop));
  EXPECT_EQ(world.document(kDraftDoc)["lines"]["p1"]["qty"], 6) << "and pushed as it now reads";

  world.a.preferences.setString(key, R"({"p2":{"id":"p2","qty":1,"at":"later"}})");
  // The time is worked out at reading and not written back, so a second reading 30 seconds later
  // gives a time 30 seconds later.
  const DateTime first = loaded(a).find("p2")->at;
  world.clock.advance(std::chrono::seconds(30));
  EXPECT_EQ(loaded(a).find("p2")->at, first.add(std::chrono::seconds(30)));
}

TEST_F(ShopStockCountDraftStoreTest, MergeTakesTheCloudLineUnlessTheLocalOneIsStrictlyNewer) {
  const DateTime at = world.clock.now();
  StockCountDraft local;
  local.set("tie", countedLine("tie", 1, at));
  // One microsecond is enough to win; at equal times the cloud's line is taken, as "tie" shows
  // with quantity 2.
  local.set("newer", countedLine("newer", 1, at.add(std::chrono::microseconds(1))));
  local.set("mine", countedLine("mine", 1, at));
  StockCountDraft cloud;
  // Set in another order than the local lines on purpose: the result keeps the local order and
  // appends what only the cloud has.
  cloud.set("newer", countedLine("newer", 2, at));
  cloud.set("tie", countedLine("tie", 2, at));
  cloud.set("theirs", countedLine("theirs", 2, at));
  const StockCountDraft merged = ShopStockCountDraftStore::merge(local, cloud);
  EXPECT_EQ(draftKeys(merged), (std::vector<std::string>{"tie", "newer", "mine", "theirs"}));
  EXPECT_EQ(merged.find("tie")->qty, 2);
  EXPECT_EQ(merged.find("newer")->qty, 1);
}

TEST_F(ShopStockCountDraftStoreTest, TwoQuickLinesOnOneDeviceAreBothKept) {
  auto first = a.upsertLine(kDraftShop, countedLine("p1", 5, later(1)));
  // Started before the first has settled. If it built on the draft as it was before p1, the first
  // line would be lost.
  auto second = a.upsertLine(kDraftShop, countedLine("p2", 8, later(2)));
  settle(first);
  settle(second);
  EXPECT_EQ(draftKeys(loaded(a)), (std::vector<std::string>{"p1", "p2"}));
  const ordered_json document = world.document(kDraftDoc);
  EXPECT_EQ(document["schema"], "stock_count_draft_v1");
  EXPECT_EQ(document["storeId"], kDraftShop);
  EXPECT_EQ(document["lines"].size(), 2u) << "the last push carries both";
}

TEST_F(ShopStockCountDraftStoreTest, ALineIsStoredAtOnceAndAStoreGoneBeforeItsPushSendsNothing) {
  // A second store over the same preferences as `a`, so `a` can read what it wrote after it is
  // gone.
  auto leaving = std::make_unique<ShopStockCountDraftStore>(world.a.till.services(), world.a.preferences);
  auto written = leaving->upsertLine(kDraftShop, countedLine("p1", 5, later(1)));
  EXPECT_EQ(draftKeys(loaded(a)), std::vector<std::string>{"p1"}) << "stored in the change's own turn";
  leaving.reset();
  // Gives a push ample time to go out, so the missing document means that none was sent.
  world.loop.advance(std::chrono::seconds(10));
  EXPECT_TRUE(world.document(kDraftDoc).is_null()) << "the push waited for its turn and its store was gone";
  EXPECT_EQ(draftKeys(loaded(a)), std::vector<std::string>{"p1"});
  settle(a.pushToCloud(kDraftShop));
  EXPECT_EQ(world.document(kDraftDoc)["lines"].size(), 1u) << "the next push carries the line";
}

// A count of hundreds of lines is written out on a worker and set a turn
// later: a line entered meanwhile still follows it, every read gives what
// the record's text gives, and a store gone meanwhile still stores it.
TEST_F(ShopStockCountDraftStoreTest, ALargeCountIsStoredWholeWithTheLinesEnteredWhileItIsWritten) {
  // Enough lines to take the path through the worker, which a handful would not.
  std::vector<StockCountDraftLine> lines;
  for (int i = 0; i < 300; ++i) lines.push_back(countedLine("p" + std::to_string(i), i, later(1)));
  auto many = a.upsertLines(kDraftShop, lines);
  // Spaces the record's text keeps and its reading trims.
  auto late = a.upsertLine(kDraftShop, countedLine("late", 7, later(2), " นิด "));
  settle(many);
  settle(late);
  const StockCountDraft draft = loaded(a);
  ASSERT_EQ(draft.size(), 301u);
  EXPECT_EQ(draftKeys(draft).back(), "late");
  EXPECT_EQ(draft.find("p299")->qty, 299);
  EXPECT_EQ(draft.find("late")->by, "นิด") << "read as its stored text reads";
  const std::string key = ShopStockCountDraftStore::keyOf(kDraftShop);
  // Looks at the raw text as well, since a complete draft in memory would not prove a complete
  // record.
  EXPECT_EQ(ordered_json::parse(*world.a.preferences.getString(key)).size(), 301u);
  EXPECT_EQ(world.document(kDraftDoc)["lines"].size(), 301u);
  // The 1 in the result does not count lines, as 301 came across. Both devices must read the same
  // lines, the trimmed name included.
  EXPECT_EQ(settle(b.pullFromCloud(kDraftShop)), (ShopCloudSyncResult{true, "", 1}));
  EXPECT_EQ(linesById(loaded(b)), linesById(draft));

  auto leaving = std::make_unique<ShopStockCountDraftStore>(world.a.till.services(), world.a.preferences);
  lines.push_back(countedLine("last", 1, later(3)));
  auto written = leaving->upsertLines(kDraftShop, lines);
  // Goes before the write has settled, so finishing it must not depend on the store still being
  // there.
  leaving.reset();
  settle(written);
  EXPECT_TRUE(loaded(a).find("last") != nullptr) << "stored though its store went while it was written out";
}

// A pull of hundreds of lines is read and merged on a worker, in the chain.
TEST_F(ShopStockCountDraftStoreTest, APullOfHundredsOfLinesMergesThemWithTheLinesEnteredWhileItReads) {
  const char* at = "2026-03-10T08:00:00.000";
  ordered_json lines = ordered_json::object();
  for (int i = 0; i < 300; ++i) {
    const std::string id = "c" + std::to_string(i);
    lines[id] = {{"productId", id}, {"qty", i}, {"at", at}};
  }
  // Settled, and so pushed, before the document is replaced; the pull then finds a cloud that
  // lacks this line.
  settle(a.upsertLine(kDraftShop, countedLine("mine", 1, later(1))));
  // Another device's push replaces that one's.
  world.putDocument(kDraftDoc, {{"storeId", kDraftShop}, {"lines", lines}, {"applied", {{"c0", at}}}});
  world.a.client.faults().setDelay(std::chrono::seconds(2));
  auto pulling = a.pullFromCloud(kDraftShop);
  // A quarter of the two-second delay, so the next line is entered while the read is still out.
  world.loop.advance(std::chrono::milliseconds(500));
  auto entering = a.upsertLine(kDraftShop, countedLine("meanwhile", 2, later(2)));
  EXPECT_TRUE(settle(pulling).ok);
  settle(entering);
  const StockCountDraft draft = loaded(a);
  // 300 cloud lines less the applied one, plus "mine" and "meanwhile", make 301.
  EXPECT_EQ(draft.size(), 301u) << "the cloud's lines but its applied one, and both of this device's";
  EXPECT_EQ(draft.find("c0"), nullptr);
  EXPECT_EQ(draft.find("c299")->qty, 299);
  EXPECT_NE(draft.find("mine"), nullptr);
  EXPECT_NE(draft.find("meanwhile"), nullptr);
  EXPECT_EQ(*settle(a.appliedMarks(kDraftShop)).find("c0"), *DateTime::tryParse(at));
  EXPECT_EQ(world.document(kDraftDoc)["lines"].size(), 301u) << "pushed back, without the applied line";
}

TEST_F(ShopStockCountDraftStoreTest, ALineEnteredWhileAPullReadsIsKept) {
  world.putDocument(kDraftDoc,
                    {{"storeId", kDraftShop},
                     {"lines", {{"p1", {{"productId", "p1"}, {"qty", 3}, {"at", "2026-03-10T08:00:00.000"}}}}}});
  // Holds the answer back for two seconds. The line is entered after 500 ms and the check for an
  // open pull comes at 600 ms.
  world.a.client.faults().setDelay(std::chrono::seconds(2));
  auto pulling = a.pullFromCloud(kDraftShop);
  world.loop.advance(std::chrono::milliseconds(500));
  auto entering = a.upsertLine(kDraftShop, countedLine("p2", 8, later(1)));
  world.loop.advance(std::chrono::milliseconds(100));
  EXPECT_FALSE(pulling.isDone()) << "the read is still out";
  EXPECT_TRUE(settle(pulling).ok);
  settle(entering);
  // Merging with the draft as it was when the pull began would have lost p2.
  EXPECT_EQ(linesById(loaded(a)).size(), 2u) << "the merge is made with the draft as it is after the read";
  EXPECT_EQ(world.document(kDraftDoc)["lines"].size(), 2u);
}

TEST_F(ShopStockCountDraftStoreTest, TwoDevicesCountingAtOnceEachEndWithBothLines) {
  auto onA = a.upsertLine(kDraftShop, countedLine("p1", 5, later(1), "เอ"));
  auto onB = b.upsertLine(kDraftShop, countedLine("p2", 9, later(1), "บี"));
  settle(onA);
  settle(onB);
  // A push writes this device's lines in place of those in the document, so after both pushes just
  // the later one's line is there.
  EXPECT_EQ(world.document(kDraftDoc)["lines"].size(), 1u) << "each push replaces the other's lines";

  // The first device pulls twice because the document may hold its own line at the start. Then its
  // first pull learns nothing new, the second device adds the other line, and the last pull brings
  // it over.
  for (ShopStockCountDraftStore* device : {&a, &b, &a}) {
    EXPECT_EQ(settle(device->pullFromCloud(kDraftShop)), (ShopCloudSyncResult{true, "", 1}));
  }
  EXPECT_EQ(draftKeys(loaded(a)).size(), 2u);
  EXPECT_EQ(draftKeys(loaded(b)).size(), 2u);
  EXPECT_EQ(linesById(loaded(a)), linesById(loaded(b))) << "the same lines, each in its own order";
  EXPECT_EQ(world.document(kDraftDoc)["lines"].size(), 2u);
  EXPECT_EQ(loaded(a).find("p2")->by, "บี");
}

TEST_F(ShopStockCountDraftStoreTest, APullWithoutADocumentPushesEvenAnEmptyDraft) {
  EXPECT_TRUE(world.document(kDraftDoc).is_null());
  // The push happens with nothing to send, so the document exists afterwards with an empty object
  // of lines.
  EXPECT_EQ(settle(a.pullFromCloud(kDraftShop)), (ShopCloudSyncResult{true, "", 0}));
  const ordered_json document = world.document(kDraftDoc);
  ASSERT_TRUE(document.is_object());
  EXPECT_EQ(document["lines"], ordered_json::object());
  EXPECT_EQ(settle(a.pullFromCloud(" ")), (ShopCloudSyncResult{false, "ไม่พบรหัสร้าน", 0}));
}

TEST_F(ShopStockCountDraftStoreTest, ACloudLineIsTakenUnderItsKey) {
  // The key decides the product: the line under p1 becomes p1 although it names p2. This differs
  // from a local record, where the id inside the line is required.
  world.putDocument(kDraftDoc, {{"storeId", kDraftShop},
                                {"lines",
                                 {{"p1", {{"productId", "p2"}, {"qty", 3}, {"at", "2026-03-10T08:00:00.000"}}},
                                  {"p3", {{"productId", "p3"}, {"at", "2026-03-10T08:00:00.000"}}}}}});
  EXPECT_TRUE(settle(a.pullFromCloud(kDraftShop)).ok);
  const StockCountDraft draft = loaded(a);
  EXPECT_EQ(draftKeys(draft), std::vector<std::string>{"p1"}) << "a line with nothing counted is skipped";
  EXPECT_EQ(draft.find("p1")->productId, "p1");
  EXPECT_EQ(draft.find("p1")->qty, 3);
  // The skipped p3 is still in the document. A push would have replaced the lines and removed it.
  EXPECT_EQ(world.document(kDraftDoc)["lines"].size(), 2u) << "nothing local was missing: no push";

  // The quantity is text, so reading this line fails; the pull then reports an error and the draft
  // keeps p1 as it was.
  world.putDocument(kDraftDoc, {{"storeId", kDraftShop}, {"lines", {{"p1", {{"productId", "p1"}, {"qty", "3"}}}}}});
  const ShopCloudSyncResult failed = settle(a.pullFromCloud(kDraftShop));
  EXPECT_FALSE(failed.ok);
  EXPECT_FALSE(failed.message.empty());
  EXPECT_EQ(loaded(a), draft) << "a bad cloud line changes nothing";
}

TEST_F(ShopStockCountDraftStoreTest, APullPushesBackLinesTheCloudLacksOrHasOlder) {
  world.putDocument(kDraftDoc,
                    {{"storeId", kDraftShop},
                     {"lines", {{"p1", {{"productId", "p1"}, {"qty", 3}, {"at", "2026-03-10T08:00:00.000"}}}}}});
  // Set directly in the preferences, so nothing has been pushed. The local 08:30 is newer than the
  // cloud's 08:00, hence quantity 4 wins and goes back to the cloud.
  world.a.preferences.setString(ShopStockCountDraftStore::keyOf(kDraftShop),
                                R"({"p1":{"id":"p1","qty":4,"at":"2026-03-10T08:30:00.000"}})");
  EXPECT_TRUE(settle(a.pullFromCloud(kDraftShop)).ok);
  EXPECT_EQ(loaded(a).find("p1")->qty, 4);
  EXPECT_EQ(world.document(kDraftDoc)["lines"]["p1"]["qty"], 4.0);
}

TEST_F(ShopStockCountDraftStoreTest, TheKeyGoesWithTheLastLineAndClearPushesNoLines) {
  const std::string key = ShopStockCountDraftStore::keyOf(kDraftShop);
  settle(a.upsertLine(kDraftShop, countedLine("p1", 5, later(1))));
  settle(a.upsertLine(kDraftShop, countedLine("p2", 6, later(2))));
  // A line with nothing but a product and a time counts as empty, and writing it removes the
  // product from the draft.
  settle(a.upsertLine(kDraftShop, {.productId = "p1", .at = later(3)}));
  EXPECT_EQ(draftKeys(loaded(a)), std::vector<std::string>{"p2"});
  settle(a.upsertLine(kDraftShop, {.productId = "p2", .at = later(4)}));
  // The record is removed, not stored as an empty object, while the cloud document stays and is
  // given an empty object of lines.
  EXPECT_FALSE(world.a.preferences.getString(key).has_value()) << "no record for an empty draft";
  EXPECT_EQ(world.document(kDraftDoc)["lines"], ordered_json::object());

  // The function is called on the spot and builds a draft of one line, which gives `clear`
  // something to remove.
  settle(a.saveAll(kDraftShop, [&] {
    StockCountDraft draft;
    draft.set("p7", countedLine("p7", 1, later(5)));
    return draft;
  }()));
  EXPECT_TRUE(world.a.preferences.getString(key).has_value());
  settle(a.clear(kDraftShop));
  EXPECT_FALSE(world.a.preferences.getString(key).has_value());
  EXPECT_EQ(world.document(kDraftDoc)["lines"], ordered_json::object());
}

TEST_F(ShopStockCountDraftStoreTest, ANewStoreOverTheSameFileLoadsTheDraft) {
  const std::string file = (world.temp.path() / "draft.sqlite").string();
  // The 345 milliseconds must survive the trip through the file, as the lines are compared whole
  // at the end.
  const StockCountDraftLine line = countedLine("p1", 5, DateTime::local(2026, 3, 10, 9, 1, 2, 345));
  {
    SqlitePreferences preferences(file, world.a.logger);
    ShopStockCountDraftStore store(world.a.till.services(), preferences);
    // Settled inside the scope, so the line is on disk before the store and then its preferences
    // are destroyed.
    settle(store.upsertLine(kDraftShop, line));
  }
  SqlitePreferences reopened(file, world.a.logger);
  ShopStockCountDraftStore store(world.a.till.services(), reopened);
  const StockCountDraft draft = settle(store.load(kDraftShop));
  ASSERT_EQ(draft.size(), 1u);
  EXPECT_EQ(*draft.find("p1"), line);
}

// A counted line the disk refuses is logged (the store never fails) and
// leaves the stored count as it was; once the disk heals the line is
// stored once.
TEST_F(ShopStockCountDraftStoreTest, ALineTheDiskRefusesLeavesTheStoredCountAndIsStoredOnceItHeals) {
  auto& faults = testing::SqliteFileFaults::installed();
  testing::HealSqliteFilesOnExit heal;
  const std::string file = (world.temp.path() / "draft.sqlite").string();
  SqlitePreferences preferences(file, world.a.logger);
  ShopStockCountDraftStore store(world.a.till.services(), preferences);
  const StockCountDraftLine first = countedLine("p1", 5, later(1));
  const StockCountDraftLine second = countedLine("p2", 7, later(2));
  settle(store.upsertLine(kDraftShop, first));
  // A full disk and a write error are tried in turn, and neither may make the future fail.
  for (int code : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
    SCOPED_TRACE(code);
    faults.failEveryWrite(file, code);
    world.a.logger.clear();
    settle(store.upsertLine(kDraftShop, second));
    faults.heal();
    EXPECT_TRUE(world.a.logger.contains("stock count draft save failed"));
    // Opened anew, so the check reads the file itself and not what the first store still holds in
    // memory.
    SqlitePreferences reopened(file, world.a.logger);
    ShopStockCountDraftStore restarted(world.a.till.services(), reopened);
    EXPECT_EQ(draftKeys(settle(restarted.load(kDraftShop))), std::vector<std::string>{"p1"});
  }
  // The same line again with the disk working: it is stored next to p1 a single time, in spite of
  // the two failed attempts.
  settle(store.upsertLine(kDraftShop, second));
  SqlitePreferences reopened(file, world.a.logger);
  ShopStockCountDraftStore restarted(world.a.till.services(), reopened);
  const StockCountDraft draft = settle(restarted.load(kDraftShop));
  EXPECT_EQ(draftKeys(draft), (std::vector<std::string>{"p1", "p2"}));
}

TEST_F(ShopStockCountDraftStoreTest, AppliedLinesAreMarkedAndDroppedWhileNewerLinesStay) {
  const StockCountDraftLine applied = countedLine("p1", 5, later(1));
  settle(a.upsertLine(kDraftShop, applied));
  settle(a.upsertLine(kDraftShop, countedLine("p2", 6, later(2))));
  settle(a.upsertLine(kDraftShop, countedLine("p3", 7, later(3))));
  // Older by a second than the p2 in the draft, as if the line had been counted again after the
  // save had read it. The mark covers times up to its own, so the newer count stays.
  StockCountDraftLine oldP2 = countedLine("p2", 6, later(1));
  settle(a.markApplied(kDraftShop, {applied, oldP2}));
  EXPECT_EQ(draftKeys(loaded(a)), (std::vector<std::string>{"p2", "p3"})) << "p2's line is newer than its mark";
  const ordered_json document = world.document(kDraftDoc);
  EXPECT_EQ(document["lines"].size(), 2u);
  // A mark is the product id with the time of the line that was applied, not the time of the save.
  EXPECT_EQ(document["applied"]["p1"], applied.at.toIso8601String());

  // Its time equals the mark, so it is still covered. Without this, a late copy of the line could
  // be applied to the stock twice.
  settle(a.upsertLine(kDraftShop, applied));
  EXPECT_EQ(draftKeys(loaded(a)).size(), 2u) << "an applied line written again is dropped";
  ShopStockCountDraftStore reopened(world.a.till.services(), world.a.preferences);
  EXPECT_EQ(*settle(reopened.appliedMarks(kDraftShop)).find("p1"), applied.at) << "the marks are stored";
}

TEST_F(ShopStockCountDraftStoreTest, AClearThatMissesTheCloudIsCarriedByTheNextPull) {
  const StockCountDraftLine line = countedLine("p1", 5, later(1));
  settle(a.upsertLine(kDraftShop, line));
  // The save's push does not land, so the mark exists on this device alone and the cloud goes on
  // holding the line.
  world.a.client.faults().failNext(5, "unavailable");
  settle(a.markApplied(kDraftShop, {line}));
  EXPECT_EQ(world.document(kDraftDoc)["lines"].size(), 1u) << "the cloud still holds the applied line";
  world.a.client.faults().clear();

  // Works both ways: the mark keeps the cloud's old line out of the draft, and because the cloud
  // lacks the mark the pull sends it up together with the empty lines.
  EXPECT_TRUE(settle(a.pullFromCloud(kDraftShop)).ok);
  EXPECT_TRUE(loaded(a).empty()) << "the pulled line is covered by the device's mark";
  EXPECT_EQ(world.document(kDraftDoc)["lines"], ordered_json::object());
  EXPECT_TRUE(world.document(kDraftDoc)["applied"].contains("p1")) << "the pull pushed the missing mark";
}

TEST_F(ShopStockCountDraftStoreTest, AnotherDeviceDropsTheAppliedLinesButKeepsItsOwn) {
  const StockCountDraftLine fromA = countedLine("p1", 5, later(1), "เอ");
  settle(a.upsertLine(kDraftShop, fromA));
  // The second device must first hold p1, otherwise its later absence there would prove nothing.
  EXPECT_TRUE(settle(b.pullFromCloud(kDraftShop)).ok);
  world.b.client.faults().setOffline(true);
  // Stored on the second device but not pushed, so the first device saves without having seen it.
  settle(b.upsertLine(kDraftShop, countedLine("p9", 2, later(2), "บี")));
  world.b.client.faults().clear();

  settle(a.markApplied(kDraftShop, {fromA}));
  // This pull does two things: it takes over the mark and drops p1, and it pushes p9, which the
  // first device then receives.
  EXPECT_TRUE(settle(b.pullFromCloud(kDraftShop)).ok);
  EXPECT_EQ(draftKeys(loaded(b)), std::vector<std::string>{"p9"}) << "A's applied line left B; B's own line stays";
  EXPECT_NE(settle(b.appliedMarks(kDraftShop)).find("p1"), nullptr);
  EXPECT_TRUE(settle(a.pullFromCloud(kDraftShop)).ok);
  EXPECT_EQ(draftKeys(loaded(a)), std::vector<std::string>{"p9"}) << "the line A never saw reaches it";
}

// B's write, made offline before A's save, lands after it: the marks stay,
// so B's save never applies A's line again.
TEST_F(ShopStockCountDraftStoreTest, AWriteLandingAfterASaveOnAnotherDeviceKeepsTheMarks) {
  const StockCountDraftLine fromA = countedLine("p1", 5, later(1), "เอ");
  settle(a.upsertLine(kDraftShop, fromA));
  EXPECT_TRUE(settle(b.pullFromCloud(kDraftShop)).ok);
  world.b.client.faults().setOffline(true);
  settle(b.upsertLine(kDraftShop, countedLine("p9", 2, later(2), "บี")));
  settle(a.markApplied(kDraftShop, {fromA}));
  world.b.client.faults().setOffline(false);
  // Time for the second device's write to go out now that it is online again.
  world.loop.advance(std::chrono::seconds(2));

  // B's save pulls before it applies.
  EXPECT_TRUE(settle(b.pullFromCloud(kDraftShop)).ok);
  EXPECT_EQ(draftKeys(loaded(b)), std::vector<std::string>{"p9"}) << "A's applied line is not B's to apply";
  EXPECT_NE(settle(b.appliedMarks(kDraftShop)).find("p1"), nullptr);
  const ordered_json document = world.document(kDraftDoc);
  ASSERT_TRUE(document.contains("applied"));
  // The mark must still have the time of the applied line. A push that wrote just the device's own
  // marks would have lost it.
  EXPECT_EQ(document["applied"].value("p1", ""), fromA.at.toIso8601String());
  EXPECT_FALSE(document["lines"].contains("p1"));
  EXPECT_TRUE(document["lines"].contains("p9")) << "B's own line reaches the cloud";
}

// A push made from a read older than a save keeps that save's marks.
TEST_F(ShopStockCountDraftStoreTest, APushJoinsTheCloudsMarksAndDropsTheLinesTheyCover) {
  const StockCountDraftLine counted = countedLine("p1", 5, later(1));
  settle(a.upsertLine(kDraftShop, counted));
  // Replaces the document as another device's save would, with marks this store has not pulled; it
  // still holds p1 as an open line.
  world.putDocument(kDraftDoc,
                    {{"storeId", kDraftShop},
                     {"lines", ordered_json::object()},
                     {"applied", {{"p1", counted.at.toIso8601String()}, {"p5", "2026-03-01T08:00:00.000"}}}});
  settle(a.upsertLine(kDraftShop, countedLine("p2", 6, later(2))));
  const ordered_json document = world.document(kDraftDoc);
  ASSERT_TRUE(document.contains("applied"));
  // Both marks survive the push, also p5, for which this device never had a line.
  EXPECT_EQ(document["applied"].size(), 2u);
  EXPECT_FALSE(document["lines"].contains("p1")) << "covered by the cloud's mark";
  EXPECT_TRUE(document["lines"].contains("p2"));
}

}  // namespace
}  // namespace tamberlo

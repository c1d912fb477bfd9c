/*
 * Tests how a shop's documents travel between device and cloud, against a simulated cloud held in
 * world_. A list pull reads the server, validates the store ids, merges by row id, applies the
 * result and pushes back if the cloud lacked a local row, while a map pull takes the cloud map
 * whole. Pushes add the frame fields and pass a size guard before they write. The fixture seeds
 * and inspects the store directly, apart from the client under test, and records the applied rows
 * in applied_, which a test must reset before it reuses it. The last tests cover the store id
 * check and the translation of errors into user text.
 */
#include "services/cloud_sync/shop_cloud_sync.hpp"

#include <gtest/gtest.h>

#include "core/shell_errors.hpp"
#include "core/storage/account_deletion_exception.hpp"
#include "platform/cloud/cloud_error.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "platform/cloud/write_operation.hpp"
#include "platform/time/format_error.hpp"
#include "services/cloud_sync/cloud_sync_step.hpp"
#include "services/cloud_sync/shop_payload_scope.hpp"
#include "tests/support/cloud_sync_world.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;
using Row = ShopCloudSync::Row;
using namespace std::chrono_literals;

// The normal form of the shop code. The tests also pass the same shop as "+66891234567" and
// "66891234567", and both must resolve to this one.
constexpr const char* kSyncShop = "0891234567";
// Rows sit under listField in a document named after the shop, and label is the word that starts
// the log lines, as in "expenses pull failed: ".
const ShopListDoc kExpenses{
    .collection = "shopExpenses", .listField = "expenses", .label = "expenses", .schema = "expenses_v1"};
const ShopMapDoc kCategoryOrder{
    .collection = "shopCategoryOrder", .label = "categoryOrder", .schema = "category_order_v1"};

// Without updatedAt the key is left out altogether, which is how a case gets an undated row. The
// note plays no part in matching and only marks which copy survived a merge.
Row row(const std::string& id, std::optional<std::string> updatedAt = std::nullopt, std::string note = "") {
  Row r = {{"id", id}, {"storeId", kSyncShop}, {"note", note}};
  if (updatedAt) r["updatedAt"] = *updatedAt;
  return r;
}

// A row without an id shows up as "" instead of being dropped, so a wrongly kept row would make
// the comparison fail.
std::vector<std::string> idsOf(const std::vector<Row>& rows) {
  std::vector<std::string> ids;
  for (const auto& r : rows) ids.push_back(r.value("id", ""));
  return ids;
}

// Both a missing key and a text that does not parse give nullopt, which the merge treats as having
// no date.
std::optional<DateTime> updatedAtOf(const Row& r) {
  if (!r.contains("updatedAt")) return std::nullopt;
  return DateTime::tryParse(r["updatedAt"].get<std::string>());
}

class ShopCloudSyncTest : public ::testing::Test {
 protected:
  // Settles the future in the simulated world before get(), so a failed future surfaces here as
  // its exception. The EXPECT_THROW checks depend on that.
  template <class T>
  T run(Future<T> future) {
    return world_.settle(std::move(future)).get();
  }

  DocumentPath docPath(const std::string& collection) const { return CollectionPath(collection).doc(kSyncShop); }
  // Commits to the store itself with default options, which replaces the whole document, so no
  // field of an earlier case survives.
  void putCloud(const std::string& collection, const ordered_json& data) {
    world_.store.commit({WriteOperation::set(docPath(collection), cloudMapFromJson(data), {})});
  }
  // Reads the store and not the client, so a value held only in the client's cache cannot pass for
  // a cloud write. A missing document gives nullopt.
  std::optional<ordered_json> cloudDoc(const std::string& collection) const {
    const StoredDocument stored = world_.store.read(docPath(collection));
    if (!stored.exists) return std::nullopt;
    return cloudMapToJson(stored.data);
  }
  // A running total for the client. Tests compare it before and after a call, or expect 0 when
  // nothing may have been written.
  int64_t writes() const { return world_.till.client.usage().writes; }

  // A list pull that records what it applied.
  ShopCloudSyncResult pullExpenses(std::vector<Row> local, bool dated = false) {
    // localRows reads local_ at the moment the pull asks for it, so the rows have to be in place
    // before the pull starts.
    local_ = std::move(local);
    return run(sync_.pullListDoc(kExpenses, kSyncShop,
                                 {.apply =
                                      [this](std::vector<Row> merged) {
                                        // applied_ gets a value only here, which lets a test tell
                                        // "applied an empty list" from "did not apply".
                                        applied_ = std::move(merged);
                                        return Future<void>::done();
                                      },
                                  .localRows = [this] { return local_; },
                                  .updatedAtOf = dated ? updatedAtOf : nullptr}));
  }

  testing::CloudSyncWorld world_;
  ShopCloudSync sync_{world_.till.services()};
  std::vector<Row> local_;
  // No value means that apply has not run since the last reset.
  std::optional<std::vector<Row>> applied_;
};

// One row of the merge table. The same ids can appear on both sides, so the ids show the order and
// the notes show the winner.
struct MergeCase {
  std::string name;
  std::vector<Row> local;
  std::optional<std::vector<Row>> cloud;  // none: no document
  // Selects whether the pull gets updatedAtOf. Without it a cloud row replaces the local row of
  // the same id whatever the dates say.
  bool dated;
  std::vector<std::string> mergedIds;  // none applied when empty and no cloud document
  // In the order of mergedIds; "local" or "cloud" tells which copy was kept.
  std::vector<std::string> mergedNotes;
  bool pushesBack;
  // The rows found in the cloud, not the merged total: the first case merges a, b and c but counts
  // 2.
  int count;
};

TEST_F(ShopCloudSyncTest, ListPullMergesByIdAndPushesBackOnlyWhenALocalRowIsMissingInTheCloud) {
  // Local rows keep their positions and rows known only to the cloud follow: local a, b with cloud
  // b, c gives a, b, c. In a dated merge the cloud row must be strictly newer to win, so 10:01
  // beats 10:00 while 10:00 against 10:00 keeps the local row. A missing cloud date loses, and a
  // missing local date loses to a dated cloud row. Only a local id unknown to the cloud causes a
  // write, so a kept local row with an equal date is not sent.
  const std::vector<MergeCase> cases = {
      {"cloud adds c, local a is new",
       {row("a"), row("b")},
       std::vector{row("b"), row("c")},
       false,
       {"a", "b", "c"},
       {"", "", ""},
       true,
       2},
      {"every local id is in the cloud",
       {row("b"), row("c")},
       std::vector{row("b"), row("c"), row("d")},
       false,
       {"b", "c", "d"},
       {"", "", ""},
       false,
       3},
      {"undated cloud row replaces in place",
       {row("a", {}, "local"), row("b")},
       std::vector{row("a", {}, "cloud"), row("b")},
       false,
       {"a", "b"},
       {"cloud", ""},
       false,
       2},
      {"equal dates keep the local row",
       {row("a", "2026-03-01T10:00:00.000", "local")},
       std::vector{row("a", "2026-03-01T10:00:00.000", "cloud")},
       true,
       {"a"},
       {"local"},
       false,
       1},
      {"a newer cloud row replaces in the local position",
       {row("z"), row("a", "2026-03-01T10:00:00.000", "local")},
       std::vector{row("a", "2026-03-01T10:01:00.000", "cloud"), row("z")},
       true,
       {"z", "a"},
       {"", "cloud"},
       false,
       2},
      {"a cloud row without a date never replaces",
       {row("a", "2026-03-01T10:00:00.000", "local")},
       std::vector{row("a", std::nullopt, "cloud")},
       true,
       {"a"},
       {"local"},
       false,
       1},
      {"a local row without a date loses to a dated cloud row",
       {row("a", std::nullopt, "local")},
       std::vector{row("a", "2026-03-01T10:00:00.000", "cloud")},
       true,
       {"a"},
       {"cloud"},
       false,
       1},
      {"a local row without id is neither merged nor sent",
       {row(""), row("b")},
       std::vector{row("b")},
       false,
       {"b"},
       {""},
       false,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case without a document, so that one pushed back by the case before cannot leak
    // in.
    world_.store.commit({WriteOperation::remove(docPath(kExpenses.collection))});
    applied_.reset();
    // The document needs its own storeId as well as the ones in its rows, since both are checked
    // against the shop.
    if (c.cloud) putCloud(kExpenses.collection, {{"storeId", kSyncShop}, {"expenses", *c.cloud}});
    // Taken after the setup, so the difference covers the pull alone.
    const int64_t before = writes();

    const ShopCloudSyncResult result = pullExpenses(c.local, c.dated);

    EXPECT_EQ(result, (ShopCloudSyncResult{.ok = true, .message = "", .count = c.count}));
    // Merged rows are applied even when they equal the local ones, as in the case with equal
    // dates.
    ASSERT_TRUE(applied_.has_value());
    EXPECT_EQ(idsOf(*applied_), c.mergedIds);
    std::vector<std::string> notes;
    for (const auto& r : *applied_) notes.push_back(r.value("note", ""));
    EXPECT_EQ(notes, c.mergedNotes);
    // At most one write: the whole merged list goes up as one document, not row by row.
    EXPECT_EQ(writes() - before, c.pushesBack ? 1 : 0);
    if (c.pushesBack)
      EXPECT_EQ(idsOf((*cloudDoc(kExpenses.collection))["expenses"].get<std::vector<Row>>()), c.mergedIds);
  }
}

TEST_F(ShopCloudSyncTest, ListPullWithoutACloudDocumentPushesTheLocalRowsOrNothing) {
  // With nothing on either side the pull succeeds without creating an empty document and without
  // calling apply.
  EXPECT_EQ(pullExpenses({}), (ShopCloudSyncResult{.ok = true, .message = "", .count = 0}));
  EXPECT_EQ(writes(), 0);
  EXPECT_FALSE(applied_.has_value());

  // The row without an id is dropped before sending. The count stays 0 although a row was pushed,
  // because it counts rows that came from the cloud.
  EXPECT_EQ(pullExpenses({row("a"), row("")}), (ShopCloudSyncResult{.ok = true, .message = "", .count = 0}));
  const auto doc = cloudDoc(kExpenses.collection);
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(idsOf((*doc)["expenses"].get<std::vector<Row>>()), std::vector<std::string>{"a"});
  // The caller supplies only rows; schema, storeId and the time stamp are added by the push.
  EXPECT_EQ((*doc)["schema"], "expenses_v1");
  EXPECT_EQ((*doc)["storeId"], kSyncShop);
  EXPECT_EQ((*doc)["updatedAt"], "2026-03-01T10:00:00.000");
}

// The local row is missing from each of these documents, so a pull that carried on would both
// apply and push back. An unchanged write count shows that the refusal comes before both.
TEST_F(ShopCloudSyncTest, ListPullRefusesBadCloudDataWithoutApplyingOrWriting) {
  struct Case {
    std::string name;
    ordered_json document;
    std::string message;
  };
  Row foreign = row("b");
  foreign["storeId"] = "0899999999";
  Row nestedForeign = row("c");
  // The braces build a list holding one map. The row's own storeId is right, so only a check that
  // descends into lists finds the foreign one.
  nestedForeign["payments"] = {{{"storeId", "0899999999"}}};
  const std::vector<Case> cases = {
      {"a foreign row",
       {{"storeId", kSyncShop}, {"expenses", {row("a"), foreign}}},
       "รูปแบบข้อมูลไม่ถูกต้อง: ข้อมูลชุดนี้ไม่ตรงกับร้านที่กำลังซิงค์"},
      {"a foreign map inside a list",
       {{"storeId", kSyncShop}, {"expenses", {nestedForeign}}},
       "รูปแบบข้อมูลไม่ถูกต้อง: ข้อมูลชุดนี้ไม่ตรงกับร้านที่กำลังซิงค์"},
      {"a foreign document",
       {{"storeId", "0899999999"}, {"expenses", ordered_json::array()}},
       "รูปแบบข้อมูลไม่ถูกต้อง: ข้อมูลชุดนี้ไม่ตรงกับร้านที่กำลังซิงค์"},
      {"the list field is a map", {{"storeId", kSyncShop}, {"expenses", {{"a", 1}}}}, "รูปแบบข้อมูลบนคลาวด์ไม่ถูกต้อง"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    putCloud(kExpenses.collection, c.document);
    applied_.reset();
    const int64_t before = writes();
    // The failure comes back as a result with a user text, not as an exception, and the count is
    // 0.
    EXPECT_EQ(pullExpenses({row("local-only")}), (ShopCloudSyncResult{.ok = false, .message = c.message, .count = 0}));
    EXPECT_FALSE(applied_.has_value());
    EXPECT_EQ(writes(), before);
  }
}

TEST_F(ShopCloudSyncTest, ListPullTakesTheLocalRowsOnlyAfterTheServerRead) {
  putCloud(kExpenses.collection, {{"storeId", kSyncShop}, {"expenses", {row("a")}}});
  // Keeps the server read in flight for 2 s, so the row added after 1 s arrives in the middle of
  // it.
  world_.till.client.faults().setDelay(2s);
  local_ = {row("a")};
  auto pull = sync_.pullListDoc(kExpenses, kSyncShop,
                                {.apply =
                                     [this](std::vector<Row> merged) {
                                       applied_ = std::move(merged);
                                       return Future<void>::done();
                                     },
                                 .localRows = [this] { return local_; }});
  world_.loop.advance(1s);
  // Had the pull taken the local rows at the start, the merged list would lack this row, and
  // applying it would drop what the user had just entered.
  local_.push_back(row("added-while-reading"));
  EXPECT_TRUE(run(pull).ok);
  EXPECT_EQ(idsOf(*applied_), (std::vector<std::string>{"a", "added-while-reading"}));
}

TEST_F(ShopCloudSyncTest, PullsReadTheServerNeverTheOfflineCache) {
  putCloud(kExpenses.collection, {{"storeId", kSyncShop}, {"expenses", {row("a")}}});
  ASSERT_TRUE(pullExpenses({}).ok);  // the cache now holds the document
  applied_.reset();
  // From here a cached answer is the only one available, so a successful pull would mean that old
  // data had been taken for the cloud's.
  world_.till.client.faults().setOffline(true);

  const ShopCloudSyncResult result = pullExpenses({row("a")});

  EXPECT_EQ(result,
            (ShopCloudSyncResult{
                .ok = false, .message = "ติดต่อคลาวด์ไม่ได้ชั่วคราว (unavailable) · ตรวจการเชื่อมต่อแล้วลองใหม่", .count = 0}));
  EXPECT_FALSE(applied_.has_value());
  // The log line carries the document's label, which the user text leaves out.
  EXPECT_TRUE(world_.logger.contains("expenses pull failed: "));
}

TEST_F(ShopCloudSyncTest, PullsAnswerEarlyForShopsThatMayNotUseTheCloud) {
  struct Case {
    std::string name;
    std::string shop;
    std::function<void()> arrange;
    ShopCloudSyncResult expected;
  };
  // This app is not started, unlike the one in world_, and serves the last part of the test.
  InProcessCloudApp absent;
  // Being a demo or device-only shop is a normal state, so those answer ok with an explanation. A
  // code without a shop is a failure.
  const std::vector<Case> cases = {
      {"demo shop",
       "0812345678",
       nullptr,
       {.ok = true, .message = "โหมดเดโม่ · บันทึกข้อมูลในเครื่องนี้ ไม่ส่งข้อมูลทดลองขึ้นคลาวด์", .count = 0}},
      {"no shop code", "—", nullptr, {.ok = false, .message = "ไม่พบรหัสร้าน", .count = 0}},
      {"device-only shop",
       "0861112222",
       [this] { run(world_.till.scope.installForNewAccount("0861112222")); },
       {.ok = true, .message = "ร้านนี้ใช้บนเครื่องนี้ ข้อมูลยังไม่เชื่อมคลาวด์หรือเครื่องอื่น", .count = 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the device-only case needs setup; an empty std::function tests false and is skipped.
    if (c.arrange) c.arrange();
    // Shared by both pulls. It stays false only if neither asks for local data before answering.
    bool read = false;
    const auto list = run(sync_.pullListDoc(kExpenses, c.shop,
                                            {.apply = [](std::vector<Row>) { return Future<void>::done(); },
                                             .localRows =
                                                 [&read] {
                                                   read = true;
                                                   return std::vector<Row>{};
                                                 }}));
    const auto map = run(sync_.pullMapDoc(kCategoryOrder, c.shop,
                                          {.apply = [](Row) { return Future<void>::done(); },
                                           .localMap =
                                               [&read] {
                                                 read = true;
                                                 return Row::object();
                                               },
                                           .pushLocal = [] { return Future<void>::done(); }}));
    EXPECT_EQ(list, c.expected);
    EXPECT_EQ(map, c.expected);
    EXPECT_FALSE(read);
  }
  // The early answers must not cost a server read either.
  EXPECT_EQ(world_.till.client.usage().reads, 0);

  // A client that was never started.
  CloudSyncServices services = world_.till.services();
  // Takes the world's services except for app, so the app that was not started is the only reason
  // for what follows.
  ShopCloudSync unstarted(CloudSyncServices{.cloud = services.cloud,
                                            .app = absent,
                                            .retry = services.retry,
                                            .access = services.access,
                                            .appCheck = services.appCheck,
                                            .scope = services.scope,
                                            .fence = services.fence,
                                            .scheduler = services.scheduler,
                                            .clock = services.clock,
                                            .logger = services.logger});
  EXPECT_FALSE(unstarted.available());
  // The callbacks are empty, and calling an empty std::function would throw, so the answer must
  // come before either is used.
  EXPECT_EQ(run(unstarted.pullListDoc(kExpenses, kSyncShop, {.apply = nullptr, .localRows = nullptr})),
            (ShopCloudSyncResult{.ok = false, .message = "คลาวด์ยังไม่พร้อมบนเครื่องนี้", .count = 0}));
  // The same failed push throws with throwOnFailure and returns quietly without it. Neither leaves
  // a document.
  EXPECT_THROW(run(unstarted.pushListDoc(kExpenses, {row("a")}, kSyncShop, {.throwOnFailure = true})), StateError);
  run(unstarted.pushListDoc(kExpenses, {row("a")}, kSyncShop));
  EXPECT_FALSE(cloudDoc(kExpenses.collection).has_value());
}

TEST_F(ShopCloudSyncTest, PushesForTheDemoShopDoNothingEvenWhenAskedToThrow) {
  // With throwOnFailure a refusal would throw, so the quiet return shows that a demo shop is
  // skipped and not treated as a failure. Both the demo number and the "store_demo" id are
  // recognised.
  run(sync_.pushListDoc(kExpenses, {row("a")}, "0812345678", {.throwOnFailure = true}));
  run(sync_.pushMapDoc(kCategoryOrder, {{"order", {1}}}, "store_demo", {.throwOnFailure = true}));
  EXPECT_EQ(writes(), 0);
}

// Rows padded so that {"expenses":[row]} encodes to exactly `bytes`.
std::vector<Row> rowsOfSize(size_t bytes) {
  // Measures the row with an empty note first, then fills the rest with 'x', which JSON writes as
  // one byte each. The empty form takes 58 bytes, so 716800 needs 716742 characters. bytes must
  // not be below that base, because the subtraction is unsigned and would wrap.
  Row padded = row("a");
  padded["note"] = "";
  ordered_json measured = {{"expenses", {padded}}};
  const size_t base = measured.dump().size();
  padded["note"] = std::string(bytes - base, 'x');
  return {padded};
}

TEST_F(ShopCloudSyncTest, TheSizeGuardPassesTheSafeSizeAndRefusesOneByteMore) {
  // The measured text holds the list alone. That it just fits shows that the frame fields the push
  // adds do not count towards the limit.
  run(sync_.pushListDoc(kExpenses, rowsOfSize(716800), kSyncShop, {.throwOnFailure = true}));
  EXPECT_TRUE(cloudDoc(kExpenses.collection).has_value());

  // Removes the accepted document, or the check after the refused push would find it.
  world_.store.commit({WriteOperation::remove(docPath(kExpenses.collection))});
  try {
    run(sync_.pushListDoc(kExpenses, rowsOfSize(716801), kSyncShop, {.throwOnFailure = true}));
    FAIL() << "an oversize list was sent";
  } catch (const StateError& e) {
    // 716801 bytes is a little over 700 KB and is shown as 701, so the figure is rounded up.
    EXPECT_EQ(std::string(e.what()),
              "ข้อมูลชุดนี้ใหญ่เกินขนาดซิงค์ที่ปลอดภัย (701 KB) — ข้อมูลในเครื่องยังอยู่ ต้องแยกข้อมูลก่อนส่ง ไม่ใช่ลบประวัติ");
  }
  EXPECT_FALSE(cloudDoc(kExpenses.collection).has_value());
  EXPECT_TRUE(world_.logger.contains("expenses push failed: "));

  // Without throwOnFailure the refusal is only logged.
  run(sync_.pushListDoc(kExpenses, rowsOfSize(716801), kSyncShop));
  EXPECT_FALSE(cloudDoc(kExpenses.collection).has_value());
}

TEST_F(ShopCloudSyncTest, APushToAShopFencedForDeletionFailsInsideTheWrite) {
  // The fence goes up before the push, which must then fail with the fence's own exception type
  // and leave no document behind.
  run(world_.till.fence.install({kSyncShop}));
  EXPECT_THROW(run(sync_.pushListDoc(kExpenses, {row("a")}, kSyncShop, {.throwOnFailure = true})),
               AccountDeletionException);
  EXPECT_FALSE(cloudDoc(kExpenses.collection).has_value());
}

TEST_F(ShopCloudSyncTest, MapPushFramesTheDocumentAndMergesWhenAsked) {
  putCloud(kCategoryOrder.collection, {{"storeId", kSyncShop}, {"kept", true}});
  // The shop code comes in international form, yet the write lands in the document of kSyncShop.
  // The caller's "old" schema loses to the one in kCategoryOrder, because the frame fields
  // override the map's own.
  run(sync_.pushMapDoc(kCategoryOrder, {{"order", {"c_drink", "c_snack"}}, {"schema", "old"}}, "+66891234567",
                       {.merge = true}));
  const auto merged = cloudDoc(kCategoryOrder.collection);
  ASSERT_TRUE(merged.has_value());
  EXPECT_EQ((*merged)["kept"], true);
  EXPECT_EQ((*merged)["order"], ordered_json({"c_drink", "c_snack"}));
  EXPECT_EQ((*merged)["schema"], "category_order_v1");
  EXPECT_EQ((*merged)["storeId"], kSyncShop);
  EXPECT_EQ((*merged)["updatedAt"], "2026-03-01T10:00:00.000");

  // Without merge the document is replaced whole, so "kept" disappears.
  run(sync_.pushMapDoc(kCategoryOrder, {{"order", ordered_json::array()}}, kSyncShop));
  EXPECT_FALSE(cloudDoc(kCategoryOrder.collection)->contains("kept"));
}

TEST_F(ShopCloudSyncTest, MapPullAppliesTheCloudMapOrPushesTheLocalOne) {
  // Counts calls of pushLocal. It runs only when the cloud has no document and the local map is
  // not empty.
  int pushes = 0;
  std::optional<Row> applied;
  auto pull = [&](Row local) {
    return run(sync_.pullMapDoc(kCategoryOrder, kSyncShop,
                                {.apply =
                                     [&](Row cloud) {
                                       applied = cloud;
                                       return Future<void>::done();
                                     },
                                 .localMap = [local] { return local; },
                                 .pushLocal =
                                     [&] {
                                       ++pushes;
                                       return Future<void>::done();
                                     }}));
  };
  EXPECT_EQ(pull(Row::object()), (ShopCloudSyncResult{.ok = true, .message = "", .count = 0}));
  EXPECT_EQ(pushes, 0);
  // The cloud has nothing, so the local map is offered for pushing. The count stays 0, as nothing
  // was received.
  EXPECT_EQ(pull({{"order", {"c_drink"}}}), (ShopCloudSyncResult{.ok = true, .message = "", .count = 0}));
  EXPECT_EQ(pushes, 1);
  EXPECT_FALSE(applied.has_value());

  putCloud(kCategoryOrder.collection, {{"storeId", kSyncShop}, {"order", {"c_snack"}}});
  // Both sides hold an order and the cloud's wins outright: maps are not merged, pushes stays at
  // 1, and the count is 1 for the one document.
  EXPECT_EQ(pull({{"order", {"c_drink"}}}), (ShopCloudSyncResult{.ok = true, .message = "", .count = 1}));
  ASSERT_TRUE(applied.has_value());
  EXPECT_EQ((*applied)["order"], ordered_json({"c_snack"}));
  EXPECT_EQ(pushes, 1);

  applied.reset();
  // The document's own storeId fits and only the one nested under "rows" is foreign, which is
  // enough to refuse the whole map.
  putCloud(kCategoryOrder.collection, {{"storeId", kSyncShop}, {"rows", {{{"storeId", "0899999999"}}}}});
  EXPECT_EQ(pull(Row::object()).message, "รูปแบบข้อมูลไม่ถูกต้อง: ข้อมูลชุดนี้ไม่ตรงกับร้านที่กำลังซิงค์");
  EXPECT_FALSE(applied.has_value());
}

// The step name in front of the message depends on the document: the category order is read under
// the shop step, the product patches under the product step.
TEST_F(ShopCloudSyncTest, MapPullReadFailuresNameTheStep) {
  world_.till.client.faults().failNext(2, "unavailable");
  const auto shopRead = run(sync_.pullMapDoc(kCategoryOrder, kSyncShop,
                                             {.apply = [](Row) { return Future<void>::done(); },
                                              .localMap = [] { return Row::object(); },
                                              .pushLocal = [] { return Future<void>::done(); }}));
  EXPECT_EQ(shopRead.message, "อ่านข้อมูลร้าน: ติดต่อคลาวด์ไม่ได้ชั่วคราว (unavailable) · ตรวจการเชื่อมต่อแล้วลองใหม่");

  // A hung read gives no error of its own, so the pull ends through its time limit, and the
  // message names the 8 s it waited.
  world_.till.client.faults().hangNext(2);
  const auto productRead =
      run(sync_.pullMapDoc({.collection = "shopProductPatches", .label = "productPatches"}, kSyncShop,
                           {.apply = [](Row) { return Future<void>::done(); },
                            .localMap = [] { return Row::object(); },
                            .pushLocal = [] { return Future<void>::done(); }}));
  EXPECT_EQ(productRead.message, "อ่านข้อมูลสินค้า: หมดเวลารอคลาวด์ (8 วินาที) · ลองซิงค์ใหม่ได้");
}

TEST(ShopPayloadScopeTest, ValidateRejectsABlankOrForeignStoreIdAtAnyDepth) {
  // The normaliser is passed in and lets differently written codes of one shop compare equal.
  const ShopPayloadScope scope(kSyncShop, ShopCloudSync::normalizeStoreId);
  struct Case {
    std::string name;
    ordered_json value;
    bool passes;
  };
  // A map without a storeId passes, but one that is present must be text and name this shop. The
  // number 891234567 is refused for its type, and blank text is not treated as missing.
  const std::vector<Case> cases = {
      {"no storeId", {{"id", "a"}}, true},
      {"same shop with the country code", {{"storeId", "66891234567"}}, true},
      {"a scalar", 5, true},
      {"blank", {{"storeId", "  "}}, false},
      {"not text", {{"storeId", 891234567}}, false},
      {"foreign nested map", {{"a", {{"b", {{"storeId", "0899999999"}}}}}}, false},
      {"foreign map inside a list", {{"rows", {{{"storeId", kSyncShop}}, {{"storeId", "0899999999"}}}}}, false},
      {"foreign map in a bare list", ordered_json::array({{{"storeId", "0899999999"}}}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.passes) {
      EXPECT_NO_THROW(scope.validate(c.value));
    } else {
      EXPECT_THROW(scope.validate(c.value), FormatError);
    }
  }
  // A code that does not normalise to a shop fails in the constructor, so no scope exists that has
  // nothing to compare with.
  EXPECT_THROW(ShopPayloadScope("no digits", ShopCloudSync::normalizeStoreId), FormatError);
  EXPECT_THROW(scope.rows({ordered_json::array()}), FormatError);
  // The rows with an empty or missing id are dropped without an error, whereas the entry above
  // that is not a map throws. The id stays the number 7 in the row and becomes "7" only in rowId,
  // and the row gains the storeId it lacked.
  const auto scoped = scope.rows({{{"id", 7}}, {{"id", ""}}, {{"note", "no id"}}});
  ASSERT_EQ(scoped.size(), 1u);
  EXPECT_EQ(scoped[0]["id"], 7);
  EXPECT_EQ(ShopPayloadScope::rowId(scoped[0]), "7");
  EXPECT_EQ(scoped[0]["storeId"], kSyncShop);
}

// Takes e by its own deduced type, so the exception_ptr holds that exact type. The choice of
// message depends on it.
std::exception_ptr errorOf(auto e) { return std::make_exception_ptr(e); }

// Several errors fit more than one rule, so the order matters. An invalid-argument that speaks of
// the maximum size gets the size text, not the general one for its code, and the size guard's
// StateError gets it too instead of its own wording.
TEST(CloudErrorMessageTest, EachErrorGetsTheTextOfTheFirstRuleThatApplies) {
  struct Case {
    std::string name;
    std::exception_ptr error;
    // For a StateError this is its own text, trimmed; an empty one falls back to the general
    // failure text.
    std::string message;
  };
  // Seconds are cut, not rounded: 8900 ms reads as 8. At 800 ms that would give 0, so the figure
  // is left out, as it is when the error carries no limit. A link in a format error is replaced by
  // [URL], and a step error puts its name before the text of the error it wraps.
  const std::vector<Case> cases = {
      {"a time-out of 8 s", errorOf(TimeoutError("read", std::chrono::milliseconds(8000))),
       "หมดเวลารอคลาวด์ (8 วินาที) · ลองซิงค์ใหม่ได้"},
      {"a time-out of 8.9 s is truncated", errorOf(TimeoutError("read", std::chrono::milliseconds(8900))),
       "หมดเวลารอคลาวด์ (8 วินาที) · ลองซิงค์ใหม่ได้"},
      {"a time-out of 800 ms", errorOf(TimeoutError("read", std::chrono::milliseconds(800))),
       "หมดเวลารอคลาวด์ · ลองซิงค์ใหม่ได้"},
      {"a time-out without a limit", errorOf(TimeoutError("sync budget")), "หมดเวลารอคลาวด์ · ลองซิงค์ใหม่ได้"},
      {"deadline-exceeded", errorOf(CloudException("deadline-exceeded", "slow")),
       "หมดเวลารอคลาวด์ (deadline-exceeded) · ลองซิงค์ใหม่ได้"},
      {"unavailable", errorOf(CloudException("unavailable", "down")),
       "ติดต่อคลาวด์ไม่ได้ชั่วคราว (unavailable) · ตรวจการเชื่อมต่อแล้วลองใหม่"},
      {"resource-exhausted", errorOf(CloudException("resource-exhausted", "quota")),
       "คลาวด์จำกัดการใช้งาน (resource-exhausted) · ตรวจโควตาแล้วลองใหม่"},
      {"the cloud's size refusal", errorOf(CloudException("invalid-argument", "Document exceeds maximum size")),
       "ข้อมูลสินค้าหรือรูปใหญ่เกินขนาดที่คลาวด์รับได้ · ข้อมูลในเครื่องยังอยู่"},
      {"exceeds 1048576", errorOf(std::runtime_error("payload exceeds 1048576 bytes")),
       "ข้อมูลสินค้าหรือรูปใหญ่เกินขนาดที่คลาวด์รับได้ · ข้อมูลในเครื่องยังอยู่"},
      {"the size guard", errorOf(StateError("ข้อมูลชุดนี้ใหญ่เกินขนาดซิงค์ที่ปลอดภัย (701 KB)")),
       "ข้อมูลสินค้าหรือรูปใหญ่เกินขนาดที่คลาวด์รับได้ · ข้อมูลในเครื่องยังอยู่"},
      {"web storage full", errorOf(std::runtime_error("QuotaExceededError")), "พื้นที่เก็บข้อมูลเว็บเต็ม · ยังบันทึกในเครื่องไม่ได้"},
      {"member balance", errorOf(StateError("ยอดสมาชิกไม่พอ")), "ยอดสมาชิกชนกัน — ตรวจรายการแต้ม/เงินเชื่อ"},
      {"a format error", errorOf(FormatError("bad date https://x.example/a")), "รูปแบบข้อมูลไม่ถูกต้อง: bad date [URL]"},
      {"invalid-argument", errorOf(CloudException("invalid-argument", "bad field")),
       "คลาวด์ไม่รับข้อมูลที่ส่ง · ตรวจรูปสินค้าและขนาดข้อมูล (invalid-argument)"},
      {"permission-denied", errorOf(CloudException("permission-denied", "rules")),
       "คลาวด์ปฏิเสธการเข้าถึงข้อมูล · ตรวจสิทธิ์ร้านและการยืนยันแอป"},
      {"network text", errorOf(std::runtime_error("Socket closed")), "ติดต่อคลาวด์ไม่ได้ชั่วคราว · ตรวจการเชื่อมต่อแล้วลองใหม่"},
      {"a state error", errorOf(StateError("  บิลยังส่งไม่ครบ ")), "บิลยังส่งไม่ครบ"},
      {"an empty state error", errorOf(StateError("")), "ซิงค์คลาวด์ไม่สำเร็จ"},
      {"anything else", errorOf(AccountDeletionException("store_deleted")),
       "ซิงค์คลาวด์ไม่สำเร็จ (AccountDeletionException): AccountDeletionException(store_deleted)"},
      {"a step around a permission error",
       errorOf(CloudSyncStepException("อ่านข้อมูลร้าน", errorOf(CloudException("permission-denied", "rules")))),
       "อ่านข้อมูลร้าน: คลาวด์ปฏิเสธการเข้าถึงข้อมูล · ตรวจสิทธิ์ร้านและการยืนยันแอป"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShopCloudSync::cloudErrorMessage(c.error), c.message);
  }
}

}  // namespace
}  // namespace tamberlo

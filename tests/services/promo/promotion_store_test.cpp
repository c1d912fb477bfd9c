/*
 * Drives the promotion store through local edits, their push to the shop's cloud document, the
 * watch that brings in another device's edits, and the merge of the two. Devices a and b share the
 * world's cloud, loop and clock, so a test has to advance the loop, or settle a future, before
 * pushes and watch events can take effect. Results are read from the store's items, pending count
 * and error text, and from the raw JSON document at kPath. An edit stays pending on its device
 * until the cloud has confirmed that very revision, and most of the expectations below follow from
 * this. The last test calls the merge function directly, without a store.
 */
#include "services/promo/promotion_store.hpp"

#include <gtest/gtest.h>

#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "services/promo/promotion_entries.hpp"
#include "tests/support/store_world.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using std::chrono::milliseconds;
using std::chrono::seconds;
constexpr const char* kShop = "0812223333";
constexpr const char* kPath = "shopPromotions/0812223333";
// The prefix and the shop id are joined with nothing between them; a test plants a broken value
// under this key before the store loads.
const std::string kKey = std::string(pref_keys::kPromotionsPrefix) + kShop;

// Sets three fields and leaves the rest at their defaults. The shop can be overridden to build a
// rule that belongs to another shop.
Promotion rule(const std::string& id, const std::string& name, const std::string& shop = kShop) {
  return Promotion{.id = id, .storeId = shop, .name = name};
}

// Keeps the order of items(), so comparing the result checks the sorting as well as the content.
std::vector<std::string> names(const PromotionStore& store) {
  std::vector<std::string> out;
  for (const auto& item : store.items()) out.push_back(item.name);
  return out;
}

// Returns the error as text instead of throwing it. A future that is still running has no error
// and also gives "no failure", so let the loop run far enough before asking.
template <class T>
std::string failureOf(const Future<T>& future) {
  return future.hasError() ? errorText(future.exception()) : "no failure";
}

// One device's promotion store over the world's embedded cloud.
std::unique_ptr<PromotionStore> openStore(testing::StoreWorld& world, testing::StoreDevice& device,
                                          const std::string& shop = kShop) {
  // Preferences, fence and logger belong to the device, while loop and clock belong to the world.
  // A second store opened on the same device therefore finds what the first one saved.
  return std::make_unique<PromotionStore>(
      shop, device.cloud, EntryStoreServices{device.preferences, device.fence, world.loop, world.clock, device.logger});
}

class PromotionStoreTest : public ::testing::Test {
 protected:
  // One simulated second, for pushes and watch events to arrive; world_.settle is different, as it
  // takes a future and hands back its result.
  void settle() { world_.loop.advance(milliseconds(1000)); }
  // The extra second puts the end safely past the sync interval, so the periodic timer fires
  // within the call.
  void tick() { world_.loop.advance(EntryStore::kSyncInterval + seconds(1)); }
  Json cloudEntries() { return world_.document(kPath)["entries"]; }
  // Hydrates before the loop runs on, so a test that plants local data or takes the device offline
  // must do so before calling this.
  void open(std::unique_ptr<PromotionStore>& store, testing::StoreDevice& device) {
    store = openStore(world_, device);
    world_.settle(store->hydrate());
    settle();
  }

  // Members are destroyed in reverse order, so both stores go before the world whose loop, clock
  // and cloud they were given.
  testing::StoreWorld world_;
  std::unique_ptr<PromotionStore> a_;
  std::unique_ptr<PromotionStore> b_;
};

// The first push starts at 0 ms and takes 200 ms; the second edit comes at 50 ms, while that push
// is still on its way.
TEST_F(PromotionStoreTest, AnEditDuringItsPushStaysPendingAndGoesInTheSameSync) {
  open(a_, world_.a);
  world_.a.client.faults().setDelay(milliseconds(200));
  auto first = a_->upsert(rule("p1", "first"));
  world_.loop.advance(milliseconds(50));
  // Revisions are taken from the clock, so moving it gives the second edit a later revision than
  // the first.
  world_.clock.advance(seconds(1));
  auto second = a_->upsert(rule("p1", "second"));
  world_.loop.advance(milliseconds(300));
  // At 350 ms the first push has been answered. Clearing the pending entry by its id alone would
  // give 0 here and lose the second edit.
  EXPECT_EQ(a_->pendingCount(), 1u) << "the first push confirmed the older revision only";
  world_.loop.advance(milliseconds(3000));
  ASSERT_TRUE(first.isDone() && second.isDone());
  EXPECT_EQ(a_->pendingCount(), 0u);
  EXPECT_EQ(cloudEntries()["p1"]["promotion"]["name"], "second");
  EXPECT_EQ(names(*a_), std::vector<std::string>{"second"});
}

// B edits first and A five seconds later, but A gets back online first. The cloud ends with B's
// text, so the order of pushes decides and not the order of revisions.
TEST_F(PromotionStoreTest, OfflineEditsOnTwoDevicesEndWithTheLastToPush) {
  open(a_, world_.a);
  open(b_, world_.b);
  world_.settle(a_->upsert(rule("p1", "base")));
  settle();
  ASSERT_EQ(names(*b_), std::vector<std::string>{"base"});

  world_.a.client.faults().setOffline(true);
  world_.b.client.faults().setOffline(true);
  world_.settle(b_->upsert(rule("p1", "from B")));
  world_.clock.advance(seconds(5));
  world_.settle(a_->upsert(rule("p1", "from A")));
  settle();
  world_.a.client.faults().setOffline(false);
  tick();
  EXPECT_EQ(cloudEntries()["p1"]["promotion"]["name"], "from A");
  EXPECT_EQ(names(*b_), std::vector<std::string>{"from B"}) << "a pending edit outranks the cloud";

  world_.b.client.faults().setOffline(false);
  // The tick lets B push its pending edit, and the further second gives A's watch time to deliver
  // it.
  tick();
  settle();
  EXPECT_EQ(cloudEntries()["p1"]["promotion"]["name"], "from B") << "pushed last, though its revision is older";
  EXPECT_EQ(names(*a_), std::vector<std::string>{"from B"});
  EXPECT_EQ(a_->pendingCount() + b_->pendingCount(), 0u);
}

TEST_F(PromotionStoreTest, TheOtherDeviceGetsEditsThroughTheWatchAlsoAfterAWatchError) {
  open(a_, world_.a);
  open(b_, world_.b);
  world_.settle(a_->upsert(rule("p1", "one")));
  settle();
  EXPECT_EQ(names(*b_), std::vector<std::string>{"one"});

  // Breaks the watch on B alone; A can still push, so the later edit tests whether B listens
  // again.
  world_.b.client.raiseWatchError("unavailable");
  settle();
  EXPECT_EQ(b_->error(), "รับโปรโมชั่นจากคลาวด์ไม่สำเร็จ");
  tick();
  EXPECT_EQ(b_->error(), std::nullopt) << "the timer restarted the watch, whose first state cleared the text";
  // A cleared error text would not prove that the new watch delivers, so a second rule is sent
  // through it.
  world_.settle(a_->upsert(rule("p2", "two")));
  settle();
  EXPECT_EQ(names(*b_), (std::vector<std::string>{"one", "two"}));
}

TEST_F(PromotionStoreTest, ACloudRuleThatDoesNotReadIsReportedAndTheShownRulesStay) {
  open(a_, world_.a);
  world_.settle(a_->upsert(rule("p1", "one")));
  world_.settle(a_->upsert(rule("p2", "two")));
  settle();
  // Another writer breaks p2 and adds p3; p1 changes as well.
  auto document = world_.document(kPath);
  // A number in place of the name makes this one promotion unreadable while the entry around it
  // stays well formed.
  document["entries"]["p2"]["promotion"]["name"] = 5;
  // The revision of p1 is left alone, and its new name is still expected: with no pending edit on
  // the device, the cloud's entry is taken.
  document["entries"]["p1"]["promotion"]["name"] = "one, renamed";
  // Copying p1 gives p3 a complete entry; its id and promotion are then replaced so that the two
  // agree.
  document["entries"]["p3"] = document["entries"]["p1"];
  document["entries"]["p3"]["id"] = "p3";
  document["entries"]["p3"]["promotion"] = rule("p3", "three").toJson();
  world_.putDocument(kPath, document);
  settle();
  EXPECT_EQ(a_->error(), "ข้อมูลโปรโมชั่นจากคลาวด์อ่านไม่ได้ · เก็บข้อมูลในเครื่องไว้");
  EXPECT_EQ(names(*a_), (std::vector<std::string>{"one, renamed", "three", "two"}))
      << "the readable entries merge; the device's p2 stays shown";
}

TEST_F(PromotionStoreTest, ALocalValueThatIsNotJsonLeavesTheStoreUnloadedAndTheValueAsItWas) {
  world_.a.preferences.setString(kKey, "{not json");
  open(a_, world_.a);
  EXPECT_FALSE(a_->loaded());
  EXPECT_EQ(a_->error(), "อ่านโปรโมชั่นในเครื่องไม่สำเร็จ · เก็บข้อมูลเดิมไว้");
  // The write is refused with the load error. Accepting it would replace a stored value that the
  // store could not read.
  auto write = a_->upsert(rule("p1", "x"));
  settle();
  EXPECT_EQ(failureOf(write), "อ่านโปรโมชั่นในเครื่องไม่สำเร็จ · เก็บข้อมูลเดิมไว้");
  EXPECT_EQ(world_.a.preferences.getString(kKey), "{not json");
}

TEST_F(PromotionStoreTest, PendingRulesSurviveARestartAndReachTheDocument) {
  world_.a.client.faults().setOffline(true);
  open(a_, world_.a);
  // Taken before the edit and compared with the document after the restart, which shows that the
  // push sends the saved revision and does not make a new one.
  const auto revision = std::to_string(world_.clock.now().microsecondsSinceEpoch());
  world_.settle(a_->upsert(rule("p1", "offline")));
  settle();
  EXPECT_EQ(a_->pendingCount(), 1u);
  EXPECT_EQ(a_->error(), "โปรโมชั่นยังไม่ซิงค์ เก็บไว้ในเครื่องและจะลองใหม่") << "the fixed text, not the failure's";

  // The old store must be gone first: open() builds the new store before the assignment destroys
  // the old one, so two would briefly share the device.
  a_.reset();
  open(a_, world_.a);
  EXPECT_EQ(a_->pendingCount(), 1u);
  EXPECT_EQ(names(*a_), std::vector<std::string>{"offline"});
  world_.a.client.faults().setOffline(false);
  tick();
  EXPECT_EQ(a_->pendingCount(), 0u);
  const auto document = world_.document(kPath);
  EXPECT_EQ(document["storeId"], kShop);
  EXPECT_EQ(document["schema"], "promotions_v1");
  // The promotion document's time is in UTC, marked by the final Z, unlike the coupon profile's
  // local time without a zone.
  EXPECT_TRUE(document["updatedAt"].get<std::string>().ends_with("Z")) << document["updatedAt"];
  EXPECT_EQ(document["entries"]["p1"]["revision"], revision);
  EXPECT_EQ(document["entries"]["p1"]["promotion"]["name"], "offline");
}

TEST_F(PromotionStoreTest, RefusalsAndFailedPullsCarryTheStoresTexts) {
  open(a_, world_.a);
  // The refusal is there at once: get() throws although the loop has not moved since the call.
  auto foreign = a_->upsert(rule("p1", "x", "0899999999"));
  EXPECT_THROW(foreign.get(), InvalidArgumentError);
  EXPECT_EQ(failureOf(foreign), "โปรโมชั่นไม่ใช่ร้านนี้");
  auto noShop = openStore(world_, world_.a, "");
  EXPECT_EQ(failureOf(noShop->upsert(rule("p1", "x", ""))), "โปรโมชั่นไม่ใช่ร้านนี้");

  world_.settle(a_->upsert(rule("p1", "kept")));
  // Removing a rule keeps its entry in the document and sets the deleted flag, instead of erasing
  // the entry.
  world_.settle(a_->remove("p1"));
  settle();
  EXPECT_TRUE(a_->items().empty()) << "the deletion marker hides the rule";
  EXPECT_TRUE(cloudEntries()["p1"]["deleted"].get<bool>());

  world_.a.client.faults().setOffline(true);
  auto refreshed = a_->refresh();
  // Gives the refresh enough simulated time to use up its attempts and fail.
  world_.loop.advance(seconds(20));
  EXPECT_EQ(failureOf(refreshed), "โหลดโปรโมชั่นจากคลาวด์ไม่สำเร็จ · ข้อมูลในเครื่องยังอยู่");
  EXPECT_FALSE(world_.a.logger.contains("refresh failed")) << "a failed pull leaves no debug line";
}

TEST_F(PromotionStoreTest, APullAttemptAfterATimeOutJoinsTheReadStillRunning) {
  open(a_, world_.a);
  // Opening the store has already cost reads, so the count is compared with this starting value.
  const auto readsBefore = world_.a.client.usage().reads;
  // The one read completes only after nine seconds. A new attempt that started its own read would
  // raise the difference to 2.
  world_.a.client.faults().completeLateNext(1, seconds(9));
  auto refreshed = a_->refresh();
  world_.loop.advance(seconds(20));
  EXPECT_EQ(failureOf(refreshed), "no failure");
  EXPECT_EQ(world_.a.client.usage().reads - readsBefore, 1);
}

TEST_F(PromotionStoreTest, NamesSortByCodeUnitAndTheDemoShopStaysOnTheDevice) {
  open(a_, world_.a);
  // The names are added in the reverse of the expected order. By code, "B" (0x42) comes before "a"
  // (0x61), and Thai letters come after both.
  for (const char* name : {"ข้าว", "a", "B"}) world_.settle(a_->upsert(rule(name, name)));
  EXPECT_EQ(names(*a_), (std::vector<std::string>{"B", "a", "ข้าว"}));

  // Opened by hand because open() uses kShop. The edit below is shown but not counted as pending,
  // since nothing waits for a push.
  b_ = openStore(world_, world_.b, "store_demo");
  world_.settle(b_->hydrate());
  world_.settle(b_->upsert(rule("p1", "demo", "store_demo")));
  tick();
  EXPECT_EQ(names(*b_), std::vector<std::string>{"demo"});
  EXPECT_EQ(b_->pendingCount(), 0u);
  EXPECT_EQ(world_.b.client.usage().reads + world_.b.client.usage().writes, 0);
  EXPECT_TRUE(world_.document("shopPromotions/store_demo").is_null());
}

// Of three cloud entries one is left: p1 in its pending version, although both revisions are "1";
// p2 is listed as unreadable; p3 is dropped because the promotion inside belongs to another shop,
// even though the entry around it names this one.
TEST(MergePromotionEntries, KeepsTheShopsReadableEntriesAndSetsTheOthersAside) {
  auto entry = [](const std::string& id, Json record) {
    return Json{{"id", id}, {"storeId", kShop}, {"deleted", false}, {"revision", "1"}, {"promotion", record}};
  };
  auto unreadable = rule("p2", "x").toJson();
  unreadable["name"] = 5;
  const Json cloud = {{"p1", entry("p1", rule("p1", "cloud").toJson())},
                      {"p2", entry("p2", unreadable)},
                      {"p3", entry("p3", rule("p3", "other", "0899999999").toJson())}};
  const Json pending = {{"p1", entry("p1", rule("p1", "mine").toJson())}};
  const auto merged = mergePromotionEntries(kShop, cloud, pending);
  EXPECT_EQ(merged.entries.size(), 1u);
  EXPECT_EQ(merged.entries["p1"]["promotion"]["name"], "mine");
  EXPECT_TRUE(merged.unreadable.contains("p2"));
}

}  // namespace
}  // namespace tamberlo

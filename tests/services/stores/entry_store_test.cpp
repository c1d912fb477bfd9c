/*
 * Drives a store of keyed records, here simple notes, on one or two devices that share an embedded
 * cloud. A change is saved in the device's preferences, counts as pending until it is pushed into
 * the shop's document, and reaches the other device through that document's watch. The tests steer
 * the loop, the clock and the faults by hand, so pushes, retries and timers happen when time is
 * advanced. A store has to be hydrated before it takes changes, and disposing it ends its watch
 * and its timer.
 */
#include "services/stores/entry_store.hpp"

#include <gtest/gtest.h>

#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "services/stores/cloud_entry_document.hpp"
#include "tests/support/store_world.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using std::chrono::milliseconds;
constexpr const char* kShop = "0812223333";
// Has to match the collection named in the device's EntryDocument plus the shop id, since tests
// read and plant the cloud document here directly.
constexpr const char* kPath = "shopNotes/0812223333";

// A kind of this test's own: notes whose text must be a string.
EntryStoreConfig noteConfig() {
  // The key prefix followed by the shop id is the preference key, which some tests build
  // themselves to look at the raw value. Each failure text is different, so an expected error also
  // tells which step failed.
  return {.keyPrefix = "tamberlo_notes_v1_",
          .kind = {.recordField = "note",
                   .readRecord =
                       [](const Json& record) {
                         // Throwing is how a kind rejects a record; a missing text throws as well,
                         // from at().
                         if (!record.at("text").is_string()) throw std::runtime_error("text is not a string");
                       }},
          .texts = {.wrongShop = "wrong shop",
                    .notReady = "not ready",
                    .readFailure = "read failure",
                    .notSynced = "not synced",
                    .refreshFailure = "refresh failure",
                    .unreadableCloud = "unreadable cloud",
                    .watchFailure = "watch failure",
                    .localWrite = "local write"}};
}

// The shop can be overridden to build a record that belongs to somebody else.
Json note(const std::string& id, const std::string& text, const std::string& shop = kShop) {
  return {{"id", id}, {"storeId", shop}, {"text", text}};
}

// The entry's own storeId is kShop whatever the record inside says. A foreign record wrapped here
// therefore differs just in its inner shop.
Json cloudEntry(const std::string& id, Json record, const std::string& revision = "1") {
  return {{"id", id}, {"storeId", kShop}, {"deleted", false}, {"revision", revision}, {"note", std::move(record)}};
}

std::map<std::string, std::string> texts(const EntryStore& store) {
  std::map<std::string, std::string> out;
  // Dumped as JSON, so a string keeps its quotes and can't be mistaken for a number: "milk" is
  // compared as "\"milk\"".
  for (const auto& item : store.items()) out[item["id"]] = item["text"].dump();
  return out;
}

// One device's store of notes over the world's embedded cloud.
struct NoteDevice {
  // The validation rules are handed over twice, to the store and to the cloud document, and both
  // must come from the same config.
  NoteDevice(testing::StoreWorld& world, testing::StoreDevice& device, const std::string& shop = kShop)
      : store(EntryStore::create(
            shop, noteConfig(),
            std::make_shared<CloudEntryDocument>(device.cloud, EntryDocument{"shopNotes", "notes_v1", "notes.push"},
                                                 noteConfig().kind),
            {device.preferences, device.fence, world.loop, world.clock, device.logger})) {}
  // Ends the watch and the timer while the world, which outlives this object, is still there. One
  // test disposes the store itself first, so a second dispose must do no harm.
  ~NoteDevice() { store->dispose(); }
  std::shared_ptr<EntryStore> store;
};

class EntryStoreTest : public ::testing::Test {
 protected:
  // One second of loop time lets due pushes and watch events run through.
  void settle() { world_.loop.advance(milliseconds(1000)); }
  Json cloudEntries() { return world_.document(kPath)["entries"]; }

  testing::StoreWorld world_;
};

TEST_F(EntryStoreTest, TwoDevicesMeetThroughTheDocumentAndItsWatch) {
  NoteDevice a(world_, world_.a);
  NoteDevice b(world_, world_.b);
  world_.settle(a.store->hydrate());
  world_.settle(b.store->hydrate());
  world_.settle(a.store->upsert(note("n1", "milk")));
  settle();
  EXPECT_EQ(a.store->pendingCount(), 0u);
  EXPECT_EQ(texts(*b.store), (std::map<std::string, std::string>{{"n1", "\"milk\""}})) << "through B's watch";

  world_.settle(b.store->remove("n1"));
  settle();
  EXPECT_TRUE(a.store->items().empty());
  EXPECT_TRUE(cloudEntries()["n1"]["deleted"].get<bool>()) << "the deletion marker stays";
  // A refresh reads the document again, where n1 still exists as a marker; it must not bring the
  // note back.
  world_.settle(a.store->refresh());
  EXPECT_TRUE(a.store->items().empty());
}

TEST_F(EntryStoreTest, AChangeDuringAPushGoesOutInTheSameSync) {
  NoteDevice a(world_, world_.a);
  world_.settle(a.store->hydrate());
  settle();
  // With 200 ms per request and 50 ms elapsed, the first push is still under way when the second
  // edit arrives.
  world_.a.client.faults().setDelay(milliseconds(200));
  auto first = a.store->upsert(note("n1", "first"));
  world_.loop.advance(milliseconds(50));
  // Moves the wall clock too, so the second edit gets a later time than the first.
  world_.clock.advance(std::chrono::seconds(1));
  auto second = a.store->upsert(note("n1", "second"));
  world_.loop.advance(milliseconds(3000));
  ASSERT_TRUE(first.isDone() && second.isDone());
  EXPECT_EQ(a.store->pendingCount(), 0u);
  // A push that finishes must not mark the newer text as sent: the later edit has to reach the
  // cloud as well and leave nothing pending.
  EXPECT_EQ(cloudEntries()["n1"]["note"]["text"], "second");
  EXPECT_EQ(texts(*a.store)["n1"], "\"second\"");
}

TEST_F(EntryStoreTest, APendingEntryBeatsANewerCloudRevision) {
  NoteDevice a(world_, world_.a);
  world_.settle(a.store->hydrate());
  world_.a.client.faults().setOffline(true);
  world_.settle(a.store->upsert(note("n1", "mine")));
  settle();
  // The local write succeeded, so the upsert settles without an error; the failed push shows in
  // the pending count and the error text.
  EXPECT_EQ(a.store->pendingCount(), 1u);
  EXPECT_EQ(a.store->error(), "not synced");
  // Planted while the device is offline, with a revision far above its own. A merge by revision
  // alone would replace the unsent note with this one.
  world_.putDocument(
      kPath, {{"storeId", kShop}, {"entries", {{"n1", cloudEntry("n1", note("n1", "theirs"), "9999999999999999")}}}});
  world_.a.client.faults().setOffline(false);
  // No call is made after going online again: waiting one sync interval is enough for the timer to
  // retry.
  world_.loop.advance(EntryStore::kSyncInterval);
  settle();
  EXPECT_EQ(a.store->pendingCount(), 0u);
  EXPECT_EQ(cloudEntries()["n1"]["note"]["text"], "mine");
  // The sync that succeeds also clears the earlier error.
  EXPECT_EQ(a.store->error(), std::nullopt);
}

TEST_F(EntryStoreTest, OneUnreadableCloudEntryLeavesTheOthersSyncing) {
  // Three entries with different fates: the first fails the kind's check because its text is a
  // number, the second is fine, and the third holds a record of another shop.
  world_.putDocument(kPath, {{"storeId", kShop},
                             {"entries",
                              {{"bad", cloudEntry("bad", {{"id", "bad"}, {"storeId", kShop}, {"text", 5}})},
                               {"good", cloudEntry("good", note("good", "ok"))},
                               {"alien", cloudEntry("alien", note("alien", "x", "0899999999"))}}}});
  NoteDevice a(world_, world_.a);
  world_.settle(a.store->hydrate());
  settle();
  EXPECT_EQ(texts(*a.store), (std::map<std::string, std::string>{{"good", "\"ok\""}}));
  EXPECT_EQ(a.store->error(), "unreadable cloud");
  // A push while the unreadable entry is still there: the new note must go out, and what the store
  // couldn't read must survive in the document.
  world_.settle(a.store->upsert(note("n2", "new")));
  settle();
  EXPECT_EQ(a.store->pendingCount(), 0u);
  const auto entries = cloudEntries();
  EXPECT_EQ(entries["n2"]["note"]["text"], "new");
  EXPECT_EQ(entries["bad"]["note"]["text"], 5) << "written back as found";
  EXPECT_FALSE(entries.contains("alien")) << "another shop's record is dropped";
  auto refreshed = a.store->refresh();
  world_.loop.advance(milliseconds(1000));
  // An explicit refresh fails because the unreadable entry remains, but the two readable notes
  // stay in the list.
  ASSERT_TRUE(refreshed.hasError());
  EXPECT_EQ(texts(*a.store).size(), 2u);
}

TEST_F(EntryStoreTest, RefusalsAndTheDemoShop) {
  NoteDevice a(world_, world_.a);
  world_.settle(a.store->hydrate());
  auto foreign = a.store->upsert(note("n1", "x", "0899999999"));
  // Checked without running the loop: the refusal is there as soon as upsert returns.
  ASSERT_TRUE(foreign.hasError());
  EXPECT_THROW(foreign.get(), InvalidArgumentError);
  settle();
  const std::string key = std::string("tamberlo_notes_v1_") + kShop;
  // Plants a marker value behind the store's back after hydration, so a save made by the removal
  // would show as a changed value.
  world_.a.preferences.setString(key, "{}");
  auto missing = a.store->remove("nothing");
  world_.loop.runUntilIdle();
  EXPECT_FALSE(missing.hasError());
  EXPECT_EQ(world_.a.preferences.getString(key), "{}") << "removing an unknown id writes nothing";

  NoteDevice demo(world_, world_.b, "store_demo");
  world_.settle(demo.store->hydrate());
  world_.settle(demo.store->upsert(note("n1", "demo", "store_demo")));
  settle();
  // Nothing is left pending although nothing was sent: for this shop a change is finished once it
  // is in the preferences.
  EXPECT_EQ(demo.store->pendingCount(), 0u);
  EXPECT_EQ(texts(*demo.store).size(), 1u);
  // No document may exist for any shop. The refused foreign note and the unknown removal on the
  // first device sent nothing either.
  EXPECT_TRUE(world_.cloud.list(CollectionPath("shopNotes")).empty());
  EXPECT_NE(world_.b.preferences.getString("tamberlo_notes_v1_store_demo")->find("demo"), std::string::npos);
}

// What the device refused to keep is not shown either: the records stay as
// they were, so a restart shows the same, and a retry once the device takes
// writes again stores the change.
TEST_F(EntryStoreTest, ARefusedLocalWriteLeavesTheRecordsAsStored) {
  NoteDevice a(world_, world_.a);
  world_.settle(a.store->hydrate());
  world_.settle(a.store->upsert(note("n1", "milk")));
  settle();
  int changes = 0;
  auto sub = a.store->listen([&] { ++changes; });
  world_.a.preferences.failWrites(true);
  // Each change is tried against the same stored state, one note and nothing pending, which also
  // shows that no failed attempt leaves a trace for the next.
  for (const char* change : {"edit", "add", "remove"}) {
    Future<void> write = std::string(change) == "edit"  ? a.store->upsert(note("n1", "bread"))
                         : std::string(change) == "add" ? a.store->upsert(note("n2", "eggs"))
                                                        : a.store->remove("n1");
    world_.loop.runUntilIdle();
    ASSERT_TRUE(write.hasError()) << change;
    EXPECT_EQ(errorText(write.exception()), "local write") << change;
    EXPECT_EQ(texts(*a.store), (std::map<std::string, std::string>{{"n1", "\"milk\""}})) << change;
    EXPECT_EQ(a.store->pendingCount(), 0u) << change;
  }
  EXPECT_GE(changes, 1) << "the page hears that its edit was put back";
  settle();
  EXPECT_EQ(cloudEntries().size(), 1u) << "nothing unkept went out";

  world_.a.preferences.failWrites(false);
  world_.settle(a.store->upsert(note("n1", "bread")));
  settle();
  // A second store on the same device reads the same preferences, which stands for a restart of
  // the app.
  NoteDevice restarted(world_, world_.a);
  world_.settle(restarted.store->hydrate());
  EXPECT_EQ(texts(*restarted.store), (std::map<std::string, std::string>{{"n1", "\"bread\""}}));
}

TEST_F(EntryStoreTest, ALocalValueThatIsNotJsonStaysUnloadedAndUntouched) {
  const std::string key = std::string("tamberlo_notes_v1_") + kShop;
  world_.a.preferences.setString(key, "{not json");
  NoteDevice a(world_, world_.a);
  world_.settle(a.store->hydrate());
  EXPECT_FALSE(a.store->loaded());
  EXPECT_EQ(a.store->error(), "read failure");
  // An upsert on an unloaded store is refused, because saving would replace a value that could not
  // be read and lose whatever it held.
  auto write = a.store->upsert(note("n1", "x"));
  world_.loop.runUntilIdle();
  ASSERT_TRUE(write.hasError());
  EXPECT_THROW(write.get(), StateError);
  EXPECT_EQ(world_.a.preferences.getString(key), "{not json");
}

TEST_F(EntryStoreTest, DisposeStopsTheWatchAndTheTimer) {
  NoteDevice a(world_, world_.a);
  world_.settle(a.store->hydrate());
  int changes = 0;
  auto sub = a.store->listen([&] { ++changes; });
  a.store->dispose();
  // Would reach the store through its watch if that were still active.
  world_.putDocument(kPath, {{"storeId", kShop}, {"entries", {{"n1", cloudEntry("n1", note("n1", "x"))}}}});
  // Two intervals, so that a timer left running would have fired as well.
  world_.loop.advance(EntryStore::kSyncInterval * 2);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(a.store->items().empty());
}

}  // namespace
}  // namespace tamberlo

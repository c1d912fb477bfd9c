/*
 * Drives the member store along its whole path: a change is held in memory, written to the
 * preferences as one row for each member or event, pushed to the shop's cloud document after a
 * debounce, and the merged answer is taken back. Two full tills on one cloud show merging and
 * contention, scripted cloud steps let a test decide when a pull or push answers, and an SQLite
 * file brings in worker threads. Loop work moves only when a test drives the scheduler, so the
 * order of saving, advancing and answering matters. Former array storage and its move into rows
 * come last.
 */
#include "services/members/member_store.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/cloud_sync/ensure_cloud_payload_fits.hpp"
#include "services/cloud_sync/shop_cloud_sync.hpp"
#include "services/members/member_payload_merge.hpp"
#include "tests/support/member_cloud_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using namespace testing;
using ::testing::UnorderedElementsAre;

// One document for each shop holds its members, both histories and the deletions.
const std::string kMembersDoc = std::string("shopMembers/") + kMemberShop;

// Returns a copy, so a result taken earlier does not follow later changes in the store.
std::optional<Member> memberIn(const MemberStore& store, const std::string& id) {
  for (const Member& m : store.forStore(kMemberShop)) {
    if (m.id == id) return m;
  }
  return std::nullopt;
}

// A missing key gives a null value, which differs from the empty array a stored [] would give.
Json storedArray(MemoryPreferences& preferences, std::string_view key) {
  auto text = preferences.getString(key);
  return text ? Json::parse(*text) : Json();
}

// The stored rows of one kind, by key.
std::map<std::string, Json> storedRows(const MemoryPreferences& preferences, MemberRowKind kind) {
  std::map<std::string, Json> rows;
  for (const std::string& key : preferences.keysWithPrefix(MemberRowStore::prefixOf(kind))) {
    rows[key] = Json::parse(*preferences.getString(key));
  }
  return rows;
}

// The key is derived from the row itself and read without a check, so the row needs the fields the
// key is made of.
void storeRow(MemoryPreferences& preferences, MemberRowKind kind, const Json& row) {
  preferences.setString(*MemberRowStore::keyOfRow(kind, row), row.dump());
}

// Memory preferences that list the keys written.
class RecordingPreferences : public MemoryPreferences {
 public:
  bool setString(std::string_view key, std::string_view value) override {
    // Noted before the write is tried, so a refused write is listed as well.
    written.emplace_back(key);
    return MemoryPreferences::setString(key, value);
  }
  bool setStrings(const std::vector<std::pair<std::string, std::string>>& entries) override {
    // A batch is listed key by key; the list shows which rows were touched, not how they were
    // grouped.
    for (const auto& entry : entries) written.push_back(entry.first);
    return MemoryPreferences::setStrings(entries);
  }
  bool remove(std::string_view key) override {
    written.emplace_back(key);
    return MemoryPreferences::remove(key);
  }
  std::vector<std::string> written;
};

// Two tills of one shop on one embedded cloud.
class TwoTillsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both tills know the member at 10 points.
    const Member start = sampleMember("m_1", 10);
    // A has to push before B pulls. From then on both tills count from the same base, which the
    // merged sums below rely on.
    valueOf(loop_, a_.store.upsertMember(start));
    valueOf(loop_, b_.store.pullFromCloud(kMemberShop));
    ASSERT_EQ(memberIn(b_.store, "m_1")->points, 10);
  }

  // Works from the till's own view, so its event records the change that till believes it made.
  // The future is returned without waiting, which lets a test run one award in the middle of
  // another.
  Future<void> award(MemberTill& till, const std::string& eventId, int64_t points) {
    const Member current = *memberIn(till.store, "m_1");
    auto event = balanceEvent<MemberPointsEvent>(eventId, "m_1", current.points, current.points + points);
    return till.store.upsertMember(current.copyWith({.points = current.points + points}), event);
  }

  ManualScheduler loop_;
  EmbeddedCloudStore cloud_{loop_};
  // Separate folders keep the tills apart on the device side; they meet only in the cloud.
  TempFolder folderA_, folderB_;
  MemberTill a_{cloud_, loop_, folderA_.path()};
  MemberTill b_{cloud_, loop_, folderB_.path()};
};

TEST_F(TwoTillsTest, AwardsOnBothTillsAddUp) {
  b_.clock.advance(std::chrono::seconds(5));  // B's row is the newer one
  // A pushes 20. B still counts from 10 and pushes a newer row of 15, and the merge replays A's 10
  // on it to make 25. A learns of this only through the pull.
  valueOf(loop_, award(a_, "pe_a", 10));
  valueOf(loop_, award(b_, "pe_b", 5));
  const auto result = valueOf(loop_, a_.store.pullFromCloud(kMemberShop));
  EXPECT_TRUE(result.ok) << result.message;
  EXPECT_EQ(memberIn(a_.store, "m_1")->points, 25);
  EXPECT_TRUE(memberIn(a_.store, "m_1")->cloudSynced);
  const Json document = cloudDocument(cloud_, kMembersDoc);
  EXPECT_EQ(document["members"][0]["points"], 25);
  EXPECT_EQ(document["pointsHistory"].size(), 2u);
  EXPECT_EQ(document["schema"], "members_v1");
}

TEST_F(TwoTillsTest, TransactionsInContentionEndMerged) {
  // B's push lands between A's read and A's commit; A's transaction runs
  // again on the new document.
  a_.client.documents().beforeNextTransactionCommit([this] { return award(b_, "pe_b", 5); });
  // The first attempt was prepared on 10 points and B's commit makes it outdated. Committing it
  // anyway would lose B's 5; the repeated merge gives 10 + 10 + 5 = 25.
  valueOf(loop_, award(a_, "pe_a", 10));
  const Json document = cloudDocument(cloud_, kMembersDoc);
  EXPECT_EQ(document["members"][0]["points"], 25);
  EXPECT_EQ(document["pointsHistory"].size(), 2u);
}

TEST_F(TwoTillsTest, ALosingSideEventBelowZeroWritesNothing) {
  // A spends 8 of its 10 points; the cloud meanwhile says 5 (a newer row
  // that saw none of it), so replaying the spend would leave −3.
  Json document = cloudDocument(cloud_, kMembersDoc);
  document["members"][0]["points"] = 5;
  // Far ahead of the tills' clock, so this row wins the merge whatever time A stamps on its own.
  document["members"][0]["updatedAt"] = "2026-12-31T00:00:00.000";
  // Written past the store and its merge, and without an event that would explain the drop to 5.
  b_.client.documents().set(DocumentPath(kMembersDoc), cloudMapFromJson(document));
  loop_.runUntilIdle();
  const int64_t writesBefore = a_.client.usage().writes;
  // The award itself does not fail, because the device has kept it. The conflict shows only in the
  // last sync result and in the member staying unsynced.
  valueOf(loop_, award(a_, "pe_spend", -8));
  EXPECT_EQ(a_.client.usage().writes, writesBefore);
  EXPECT_EQ(a_.store.lastSyncResult()->message, "ยอดสมาชิกชนกัน — ตรวจรายการแต้ม/เงินเชื่อ");
  EXPECT_FALSE(memberIn(a_.store, "m_1")->cloudSynced);
  EXPECT_EQ(cloudDocument(cloud_, kMembersDoc)["members"][0]["points"], 5);
}

// A payload whose events alone are over the document guard is refused
// before the merge, with the same error as one the merge finds too large;
// neither writes anything.
TEST_F(TwoTillsTest, APayloadTooLargeForTheDocumentWritesNothing) {
  auto withEvents = [](size_t count, size_t idLength, const std::string& reason) {
    Json points = Json::array();
    for (size_t i = 0; i < count; ++i) {
      std::string id = "pe_" + std::to_string(i);
      // Pads the id to the wanted length. The number stands before the padding, so the ids stay
      // distinct; the length must leave room for it, as pe_1999 needs seven characters.
      id.resize(idLength, 'x');
      // The balance goes from 10 to 10, so these events add size without changing any points.
      auto event = balanceEvent<MemberPointsEvent>(id, "m_1", 10, 10);
      event.reason = reason;
      points.push_back(event.toJson());
    }
    return Json{{"members", Json::array({sampleMember("m_1", 10).toJson()})}, {"pointsHistory", points}};
  };
  struct Case {
    const char* name;
    Json payload;
    bool refusedUnmerged;
  };
  // The bound counts 30 bytes and the id for each event. Long ids reach 2000 x 430 = 860,000 bytes
  // on their own; short ones give 2000 x 38 = 76,000, and their 800,000 bytes of reasons show up
  // only in the merged payload.
  const std::vector<Case> cases{
      {"long ids", withEvents(2000, 400, ""), true},
      {"short ids, long reasons", withEvents(2000, 8, std::string(400, 'r')), false},
  };
  for (const auto& c : cases) {
    // Confirms that each case takes the path it is meant for, since both end in the same error.
    EXPECT_EQ(mergedMemberPayloadBytesAtLeast(kMemberShop, c.payload) > kSafeCloudPayloadBytes, c.refusedUnmerged)
        << c.name;
    const int64_t writesBefore = a_.client.usage().writes;
    auto pushed = a_.sync.push(kMemberShop, c.payload);
    loop_.runUntil([&] { return pushed.isDone(); });  // merged on a worker
    EXPECT_THAT(failureOf(loop_, pushed), ::testing::HasSubstr("ใหญ่เกินขนาดซิงค์ที่ปลอดภัย")) << c.name;
    EXPECT_EQ(a_.client.usage().writes, writesBefore) << c.name;
    EXPECT_EQ(cloudDocument(cloud_, kMembersDoc)["pointsHistory"].size(), 0u) << c.name;
  }
}

TEST_F(TwoTillsTest, ADeletedMemberGoesWhileItsEventsStay) {
  valueOf(loop_, award(a_, "pe_a", 10));
  Json document = cloudDocument(cloud_, kMembersDoc);
  // The deletion is entered in the cloud document directly, and A learns of it by pulling.
  document["deletedMemberIds"] = Json::array({"m_1"});
  b_.client.documents().set(DocumentPath(kMembersDoc), cloudMapFromJson(document));
  loop_.runUntilIdle();
  EXPECT_TRUE(valueOf(loop_, a_.store.pullFromCloud(kMemberShop)).ok);
  EXPECT_FALSE(memberIn(a_.store, "m_1"));
  EXPECT_EQ(a_.store.history().size(), 1u);
  EXPECT_TRUE(storedRows(a_.preferences, MemberRowKind::Member).empty());
  EXPECT_EQ(storedRows(a_.preferences, MemberRowKind::Points).size(), 1u);
  // The deleted id must not come back through a later save on a till that still has the member on
  // screen.
  EXPECT_EQ(failureOf(loop_, a_.store.upsertMember(sampleMember("m_1", 3))),
            "สมาชิกนี้ถูกรวมรายการแล้ว กรุณาสแกนเบอร์สมาชิกอีกครั้ง");
}

// A shop that cannot push (kept on this device only, or no cloud) stores a
// sale's changes at once and hands no payload to the cloud: nothing waits
// for a push that cannot follow.
TEST(MemberStoreWithoutPush, StoresASaleAndBuildsNoPayload) {
  struct Case {
    const char* name;
    bool deviceOnly;
    bool cloudReady;
    const char* message;
  };
  const Case cases[] = {
      {"kept on this device", true, true, "ร้านนี้ยังใช้บนเครื่องนี้ กรุณายืนยันเจ้าของร้านก่อนใช้บริการคลาวด์"},
      {"no cloud", false, false, "คลาวด์ยังไม่พร้อม"},
  };
  for (const Case& c : cases) {
    ManualScheduler loop;
    EmbeddedCloudStore cloud{loop};
    TempFolder folder;
    MemberTill till{cloud, loop, folder.path()};
    till.cloudReady = c.cloudReady;
    if (c.deviceOnly) {
      // Finished before the sale, so the store already finds the shop kept on this device when it
      // decides whether to push.
      auto installed = till.world.scope.installForNewAccount(kMemberShop);
      ASSERT_TRUE(loop.runUntil([&] { return installed.isDone(); })) << c.name;
    }
    const Member member = sampleMember("m_1", 10, 50);
    auto points = till.store.upsertMember(member.copyWith({.points = 15}),
                                          balanceEvent<MemberPointsEvent>("pe_1", "m_1", 10, 15));
    // Each save carries the whole member, so this one repeats the 15 points; with the original 10
    // it would undo the save before it.
    auto credit = till.store.upsertMember(member.copyWith({.points = 15, .creditBalance = 30.0}), std::nullopt,
                                          balanceEvent<MemberCreditEvent>("ce_1", "m_1", 50, 30));
    ASSERT_TRUE(loop.runUntil([&] { return points.isDone() && credit.isDone(); })) << c.name;
    EXPECT_FALSE(points.hasError() || credit.hasError()) << c.name;
    EXPECT_EQ(till.pushesStarted, 0) << c.name;
    // The reason for not pushing is still reported through the sync result, although neither save
    // failed.
    EXPECT_EQ(till.store.lastSyncResult()->message, c.message) << c.name;
    EXPECT_EQ(storedRows(till.preferences, MemberRowKind::Credit).size(), 1u) << c.name;
  }
}

// The member store with cloud steps the test answers by hand.
class ScriptedCloudTest : public ::testing::Test {
 protected:
  MemberCloudOperations operations() {
    return MemberCloudOperations{
        .pull = [this](std::string) { return pullAnswer; },
        .push =
            [this](std::string, Json payload) {
              // Payload and promise are added together, so pushed[n] is what pushes[n] has to
              // answer.
              pushed.push_back(payload);
              pushes.emplace_back();
              return pushes.back().future();
            },
        .pullPending = [](std::string) { return Future<std::vector<PendingMemberJoin>>::value({}); },
        .markConsumed = [](std::vector<std::string>) { return Future<void>::done(); },
    };
  }

  ManualScheduler loop_;
  TempFolder folder_;
  SaleQueueWorld world_{folder_.path()};
  RecordingPreferences preferences_;
  MemoryLogger logger_;
  FixedClock clock_{DateTime::local(2026, 3, 2, 9, 0, 0)};
  MemberWriteTail tail_;
  // Answers with an empty document until a test replaces it.
  Future<Json> pullAnswer = Future<Json>::value(Json::object());
  std::vector<Json> pushed;
  // A deque leaves the earlier promises in place when another push adds its own.
  std::deque<Promise<Json>> pushes;
  // Declared last because it refers to the members above, and its cloud steps reach pullAnswer,
  // pushed and pushes through the fixture.
  MemberStore store_{preferences_, world_.fence, loop_, clock_, logger_, operations(), tail_};
};

TEST_F(ScriptedCloudTest, AnOvertakenPushResultIsDropped) {
  auto first = store_.upsertMember(sampleMember("m_1", 10));
  // The push begins only when the debounce has passed, and it takes the 10 points held at that
  // moment.
  loop_.advance(MemberStore::kPushDebounce);
  ASSERT_EQ(pushes.size(), 1u);
  auto second = store_.upsertMember(sampleMember("m_1", 30));
  // The second debounce runs out while the first push is unanswered, so the second push has to
  // wait for that answer.
  loop_.advance(MemberStore::kPushDebounce);
  // The first push answers with what the cloud made of 10 points.
  Json stale = pushed[0];
  // Marked as synced, so that taking over this answer would show both in the points and in the
  // flag.
  stale["members"][0]["cloudSynced"] = true;
  pushes[0].setValue(stale);
  loop_.runUntilIdle();
  // The first save is settled by its own push, even though the store does not adopt the rows that
  // came back.
  EXPECT_TRUE(first.isDone());
  EXPECT_EQ(memberIn(store_, "m_1")->points, 30);
  EXPECT_FALSE(memberIn(store_, "m_1")->cloudSynced);
  // The second push went out behind it with the newer balance.
  loop_.runUntilIdle();
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_EQ(pushed[1]["members"][0]["points"], 30);
  pushes[1].setValue(pushed[1]);
  loop_.runUntilIdle();
  EXPECT_TRUE(second.isDone());
  EXPECT_TRUE(memberIn(store_, "m_1")->cloudSynced);
}

TEST_F(ScriptedCloudTest, AFailedPushBackFailsThePullAndKeepsTheMergedRows) {
  auto local = store_.upsertMember(sampleMember("m_local", 1));
  loop_.advance(MemberStore::kPushDebounce);
  // The first push fails, so m_local stays a member the cloud has never received.
  pushes[0].setException(std::make_exception_ptr(std::runtime_error("offline")));
  loop_.runUntilIdle();
  ASSERT_TRUE(local.isDone());

  // The cloud's answer holds m_cloud alone. The merge keeps both members, which differs from the
  // cloud and therefore calls for a push back.
  pullAnswer = Future<Json>::value(Json{{"members", Json::array({sampleMember("m_cloud", 7).toJson()})}});
  auto pull = store_.pullFromCloud(kMemberShop);
  // Made while the first pull is running, so it shares that pull and later its result.
  auto joined = store_.pullFromCloud(kMemberShop);
  // The push back waits for the debounce like a push from a save.
  loop_.advance(MemberStore::kPushDebounce);
  ASSERT_EQ(pushes.size(), 2u);  // the push-back of the member the cloud lacks
  pushes[1].setException(std::make_exception_ptr(std::runtime_error("push refused")));
  const auto result = valueOf(loop_, pull);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message,
            ShopCloudSync::cloudErrorMessage(std::make_exception_ptr(std::runtime_error("push refused"))));
  EXPECT_EQ(valueOf(loop_, joined), result);
  // The pull counts as failed because the cloud lacks m_local, yet the member it brought stays,
  // both in memory and among the stored rows.
  EXPECT_EQ(memberIn(store_, "m_cloud")->points, 7);
  EXPECT_EQ(storedRows(preferences_, MemberRowKind::Member).size(), 2u);
}

// A shop too large for one turn is merged on a worker from a copy of its
// rows. A local change made meanwhile must not be undone by that older
// view: the merge runs again on the rows as they are then.
TEST_F(ScriptedCloudTest, AMergeOffTheLoopOvertakenByALocalChangeRunsAgain) {
  // 300 members make the shop large enough to be merged on a worker.
  std::vector<Member> many;
  for (int i = 0; i < 300; ++i) many.push_back(sampleMember("m_" + std::to_string(i), 1));
  auto seeded = store_.upsertMembers(many);
  ASSERT_TRUE(advanceUntil(loop_, [&] { return !pushes.empty(); }));
  // Echoing the payload back settles the first push, so nothing from the seeding is waiting when
  // the pull starts.
  pushes[0].setValue(pushed[0]);
  ASSERT_TRUE(advanceUntilDone(loop_, seeded));
  ASSERT_FALSE(seeded.hasError());

  // The cloud holds a newer m_7 than this till's, with an event it saw.
  Member remote = sampleMember("m_7", 50).copyWith({.updatedAt = DateTime::local(2026, 3, 2, 9, 5, 0)});
  auto remoteEvent = balanceEvent<MemberPointsEvent>("pe_cloud", "m_7", 1, 50);
  Promise<Json> answer;
  pullAnswer = answer.future();
  auto pull = store_.pullFromCloud(kMemberShop);
  loop_.runUntilIdle();
  answer.setValue(
      Json{{"members", Json::array({remote.toJson()})}, {"pointsHistory", Json::array({remoteEvent.toJson()})}});
  // The copy is taken a slice per turn, then merged on a worker; the
  // cashier's change lands while the worker merges.
  loop_.runUntil([&] { return loop_.pending() == 0; });
  clock_.set(DateTime::local(2026, 3, 2, 9, 10, 0));
  auto local = store_.upsertMember(sampleMember("m_7", 7));
  // Every later push fails, so only the merge decides what is held.
  size_t answered = 1;
  advanceUntil(loop_, [&] {
    for (; answered < pushes.size(); ++answered) {
      pushes[answered].setException(std::make_exception_ptr(std::runtime_error("offline")));
    }
    return pull.isDone() && local.isDone();
  });
  ASSERT_TRUE(pull.isDone());
  EXPECT_FALSE(local.hasError());
  // The cashier's newer row is never replaced by the cloud's older 50: the
  // merge ran again and replayed the cloud's event on it (56), or, when the
  // worker was quicker than the change, the change came after it (7).
  EXPECT_THAT(memberIn(store_, "m_7")->points, ::testing::AnyOf(::testing::Eq(7 + 49), ::testing::Eq(7)));
  const auto& history = store_.history();
  // The pulled event may pass through two merges and must still be held once.
  EXPECT_EQ(std::count_if(history.begin(), history.end(), [](const auto& e) { return e->id == "pe_cloud"; }), 1);
}

// A sale's point and credit changes, made within the debounce, go out as
// one push of the rows as they are when it begins; a later change makes
// its own push.
TEST_F(ScriptedCloudTest, ChangesWithinTheDebounceMakeOnePush) {
  Member member = sampleMember("m_1", 10, 50);
  auto points =
      store_.upsertMember(member.copyWith({.points = 15}), balanceEvent<MemberPointsEvent>("pe_1", "m_1", 10, 15));
  auto credit = store_.upsertMember(member.copyWith({.points = 15, .creditBalance = 30.0}), std::nullopt,
                                    balanceEvent<MemberCreditEvent>("ce_1", "m_1", 50, 30));
  // One millisecond short of the debounce nothing has been sent, and the save is still open
  // because it reports after its push.
  loop_.advance(MemberStore::kPushDebounce - std::chrono::milliseconds(1));
  EXPECT_TRUE(pushes.empty());
  EXPECT_FALSE(points.isDone());
  loop_.advance(std::chrono::milliseconds(1));
  ASSERT_EQ(pushes.size(), 1u);
  // One row carries both changes: the payload is built when the push begins, not when each save is
  // made.
  EXPECT_EQ(pushed[0]["members"].size(), 1u);
  EXPECT_EQ(pushed[0]["members"][0]["points"], 15);
  EXPECT_EQ(pushed[0]["members"][0]["creditBalance"], 30.0);
  EXPECT_EQ(pushed[0]["pointsHistory"].size(), 1u);
  EXPECT_EQ(pushed[0]["creditHistory"].size(), 1u);
  pushes[0].setValue(pushed[0]);
  loop_.runUntilIdle();
  EXPECT_TRUE(points.isDone() && credit.isDone());
  EXPECT_TRUE(memberIn(store_, "m_1")->cloudSynced);

  // The earlier push has been answered, so this change cannot join it and starts a debounce of its
  // own.
  auto later = store_.upsertMember(member.copyWith({.points = 20}));
  loop_.advance(MemberStore::kPushDebounce);
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_EQ(pushed[1]["members"][0]["points"], 20);
}

TEST_F(ScriptedCloudTest, ABatchStoresItsMembersAndPointsEventsInOneWriteAndOnePush) {
  // Hydrated first, so the keys recorded after the clearing below come from the batch alone.
  valueOf(loop_, store_.hydrate());
  preferences_.written.clear();
  auto stored = store_.upsertMembers(
      {sampleMember("m_1", 5), sampleMember("m_2", 9)},
      {balanceEvent<MemberPointsEvent>("pe_1", "m_1", 0, 5), balanceEvent<MemberPointsEvent>("pe_2", "m_2", 0, 9),
       balanceEvent<MemberPointsEvent>("pe_1", "m_1", 0, 5)});
  loop_.runUntilIdle();
  // The deletions are written along with the rows. The repeated event has no second entry, because
  // its row was put in only once.
  EXPECT_THAT(preferences_.written,
              UnorderedElementsAre(std::string(pref_keys::kMemberDeletions),
                                   MemberRowStore::keyFor(MemberRowKind::Member, kMemberShop, "m_1"),
                                   MemberRowStore::keyFor(MemberRowKind::Member, kMemberShop, "m_2"),
                                   MemberRowStore::keyFor(MemberRowKind::Points, kMemberShop, "pe_1"),
                                   MemberRowStore::keyFor(MemberRowKind::Points, kMemberShop, "pe_2")));
  ASSERT_EQ(store_.history().size(), 2u) << "an event already held is not held twice";
  // pe_2 comes after pe_1 in the batch and so leads; the repeat of pe_1 behind it does not move
  // pe_1 to the front.
  EXPECT_EQ(store_.history().front()->id, "pe_2") << "newest first, as they happened";
  loop_.advance(MemberStore::kPushDebounce);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushed[0]["members"].size(), 2u);
  EXPECT_EQ(pushed[0]["pointsHistory"].size(), 2u);
  pushes[0].setValue(pushed[0]);
  loop_.runUntilIdle();
  EXPECT_TRUE(stored.isDone());
}

// A shop whose events alone would make the member document larger than a
// push may send is refused before anything is copied or encoded, however
// its events came; a shop at the very limit still pushes.
TEST_F(ScriptedCloudTest, AShopTooLargeToSendBuildsNoPayload) {
  // One event of the shop counts at least {"id":…,"storeId":"0812223333"}:
  // 30 bytes and its id.
  const size_t idAtTheLimit = kSafeCloudPayloadBytes - 30;
  // Passed through the same mapping as a real push error, so the comparison holds whatever wording
  // that mapping chooses.
  const std::string tooLarge = ShopCloudSync::cloudErrorMessage(std::make_exception_ptr(StateError("ใหญ่เกินขนาดซิงค์")));
  // The three ways an event can enter the store: read from the device, recorded with a save, or
  // brought by a pull. The size has to be counted on each of them.
  enum class Came { Stored, Recorded, Merged };
  struct Case {
    const char* name;
    Came came;
    size_t idLength;
    bool pushed;
  };
  const Case cases[] = {
      {"stored, at the limit", Came::Stored, idAtTheLimit, true},
      {"stored, a byte over", Came::Stored, idAtTheLimit + 1, false},
      {"recorded, at the limit", Came::Recorded, idAtTheLimit, true},
      {"recorded, a byte over", Came::Recorded, idAtTheLimit + 1, false},
      {"merged, at the limit", Came::Merged, idAtTheLimit, true},
      {"merged, a byte over", Came::Merged, idAtTheLimit + 1, false},
  };
  for (const Case& c : cases) {
    // Each case gets its own preferences, tail and store, so no event from an earlier case adds to
    // the size.
    RecordingPreferences preferences;
    MemberWriteTail tail;
    pushed.clear();
    // Cleared together with pushed, or the two lists would no longer match by position.
    pushes.clear();
    MemberStore store(preferences, world_.fence, loop_, clock_, logger_, operations(), tail);
    std::string id = "pe_";
    id.resize(c.idLength, 'x');
    const auto event = balanceEvent<MemberPointsEvent>(id, "m_1", 0, 5);
    const Member member = sampleMember("m_1", 5);
    if (c.came == Came::Stored) storeRow(preferences, MemberRowKind::Points, event.toJson());
    if (c.came == Came::Merged) {
      pullAnswer = Future<Json>::value(
          Json{{"members", Json::array({member.toJson()})}, {"pointsHistory", Json::array({event.toJson()})}});
      // The cloud's answer already holds everything the store has, so this pull starts no push of
      // its own and the count below belongs to the sale.
      valueOf(loop_, store.pullFromCloud(kMemberShop));
      ASSERT_EQ(store.history().size(), 1u) << c.name;
    }
    // Only the recorded case hands the event over with the save; in the others the store holds it
    // already or finds it on the device.
    auto sale = c.came == Came::Recorded ? store.upsertMember(member, event) : store.upsertMember(member);
    loop_.advance(MemberStore::kPushDebounce);
    EXPECT_EQ(pushes.size(), c.pushed ? 1u : 0u) << c.name;
    if (c.pushed) {
      ASSERT_FALSE(pushes.empty()) << c.name;
      pushes[0].setValue(pushed[0]);
      EXPECT_EQ(failureOf(loop_, sale), "") << c.name;
      // The answered push leaves nothing waiting for the shop.
      EXPECT_FALSE(store.pushPending(kMemberShop)) << c.name;
      continue;
    }
    // The refusal to send does not fail the sale: member and event are kept on the device, the
    // member stays unsynced and the reason is in the sync result.
    EXPECT_EQ(failureOf(loop_, sale), "") << c.name;
    EXPECT_EQ(store.lastSyncResult()->message, tooLarge) << c.name;
    EXPECT_FALSE(memberIn(store, "m_1")->cloudSynced) << c.name;
    EXPECT_EQ(storedRows(preferences, MemberRowKind::Points).size(), 1u) << c.name;
  }
  pullAnswer = Future<Json>::value(Json::object());
}

TEST_F(ScriptedCloudTest, WritesOnlyTheChangedRows) {
  Member other = sampleMember("m_b", 4);
  other.storeId = "0899999999";
  // Both rows are put in before hydration, so the store knows m_b at 4 and m_a at 1.
  storeRow(preferences_, MemberRowKind::Member, other.toJson());
  storeRow(preferences_, MemberRowKind::Member, sampleMember("m_a", 1).toJson());
  valueOf(loop_, store_.hydrate());
  // Another writer changes shop B's row and adds one to this shop after
  // this store has read them.
  storeRow(preferences_, MemberRowKind::Member, other.copyWith({.points = 40}).toJson());
  storeRow(preferences_, MemberRowKind::Member, sampleMember("m_c", 2).toJson());
  preferences_.written.clear();
  Member changed = sampleMember("m_a", 6);
  auto event = balanceEvent<MemberPointsEvent>("pe_1", "m_a", 1, 6);
  store_.upsertMember(changed, event);
  // The device write needs no debounce, so draining the loop is enough and no push is involved.
  loop_.runUntilIdle();
  // One member change: its row and its event's, besides the deletions.
  EXPECT_THAT(preferences_.written,
              UnorderedElementsAre(std::string(pref_keys::kMemberDeletions),
                                   MemberRowStore::keyFor(MemberRowKind::Member, kMemberShop, "m_a"),
                                   MemberRowStore::keyFor(MemberRowKind::Points, kMemberShop, "pe_1")));
  const auto rows = storedRows(preferences_, MemberRowKind::Member);
  ASSERT_EQ(rows.size(), 3u);
  // The other writer's 40 and its new m_c are still there, beside the store's own change to m_a.
  EXPECT_EQ(rows.at(MemberRowStore::keyFor(MemberRowKind::Member, "0899999999", "m_b"))["points"], 40);
  EXPECT_EQ(rows.at(MemberRowStore::keyFor(MemberRowKind::Member, kMemberShop, "m_a"))["points"], 6);
  EXPECT_EQ(rows.at(MemberRowStore::keyFor(MemberRowKind::Member, kMemberShop, "m_c"))["points"], 2);
}

TEST_F(ScriptedCloudTest, RefusesWhatItCannotStore) {
  Member noShop = sampleMember("m_1");
  // A dash has no digits, so no shop code is left after normalising.
  noShop.storeId = "-";
  auto otherMember = balanceEvent<MemberPointsEvent>("pe_1", "m_2", 0, 1);
  struct Case {
    const char* name;
    Future<void> call;
    const char* message;
  } cases[] = {
      {"no shop", store_.upsertMember(noShop), "ไม่พบรหัสร้าน"},
      {"event of another member", store_.upsertMember(sampleMember("m_1"), otherMember),
       "รายการสมาชิกไม่ตรงกับร้านหรือสมาชิกที่กำลังแก้ไข"},
      {"bulk with one row without shop", store_.upsertMembers({sampleMember("m_3"), noShop}), "ไม่พบรหัสร้าน"},
  };
  for (auto& c : cases) EXPECT_EQ(failureOf(loop_, c.call), c.message) << c.name;
  EXPECT_TRUE(store_.forStore(kMemberShop).empty());
  preferences_.failWrites(true);
  // The write as a whole is refused by the device, and the save passes that on as its failure.
  EXPECT_EQ(failureOf(loop_, store_.upsertMember(sampleMember("m_4"))), "บันทึกข้อมูลการรวมสมาชิกไม่สำเร็จ");
}

// A member store on a preferences file, which it reads and commits on
// worker threads.
class MemberStoreOnFile : public ::testing::Test {
 protected:
  // Hydrates the store, waiting for the workers.
  void hydrate(MemberStore& store) {
    const Future<void> hydrated = store.hydrate();
    // The workers run in real time, so this waits for them and not for the manual clock; the limit
    // ends a hydration that never finishes.
    ASSERT_TRUE(loop.runUntil([&] { return hydrated.isDone(); }, std::chrono::seconds(30)));
  }

  ManualScheduler loop;
  TempFolder folder;
  SaleQueueWorld world{folder.path()};
  MemoryLogger logger;
  FixedClock clock{DateTime::local(2026, 3, 2, 9, 0, 0)};
  MemberWriteTail tail;
  const std::string file = (folder.path() / "prefs.sqlite").string();
  // Declared after the file path and the logger, which it needs when it is built.
  SqlitePreferences preferences{file, logger};
};

// A write reports only once its rows are in the file, and writes keep their
// order.
TEST_F(MemberStoreOnFile, AWriteReportsOnceItsRowsAreInTheFileInCallOrder) {
  MemberStore store(preferences, world.fence, loop, clock, logger,
                    MemberCloudOperations{
                        .ready = [](std::string) { return Future<void>::failed(StateError("คลาวด์ยังไม่พร้อม")); },
                        .pull = [](std::string) { return Future<Json>::value(Json::object()); },
                        .push = [](std::string, Json) { return Future<Json>::failed(StateError("คลาวด์ยังไม่พร้อม")); },
                        .pullPending = [](std::string) { return Future<std::vector<PendingMemberJoin>>::value({}); },
                        .markConsumed = [](std::vector<std::string>) { return Future<void>::done(); },
                    },
                    tail);
  hydrate(store);

  auto first = store.upsertMember(sampleMember("m_1", 10), balanceEvent<MemberPointsEvent>("pe_1", "m_1", 0, 10));
  auto second = store.upsertMember(sampleMember("m_1", 30));
  // The rows are committed on a worker, so a save that has only just been called cannot have
  // reported yet.
  EXPECT_FALSE(first.isDone());
  ASSERT_TRUE(loop.runUntil([&] { return first.isDone() && second.isDone(); }, std::chrono::seconds(30)));
  EXPECT_FALSE(first.hasError());
  EXPECT_FALSE(second.hasError());
  // A second reader opened on the same file sees what was committed there and nothing of what the
  // store holds in memory.
  SqlitePreferences reader(file, logger);
  const auto row = reader.getString(MemberRowStore::keyFor(MemberRowKind::Member, kMemberShop, "m_1"));
  ASSERT_TRUE(row);
  // Both saves write the same key. 30 and not 10 shows that the later one reached the file last.
  EXPECT_EQ(Json::parse(*row)["points"], 30);
  EXPECT_TRUE(reader.containsKey(MemberRowStore::keyFor(MemberRowKind::Points, kMemberShop, "pe_1")));
}

// A file's rows are read in one scan on a worker: every row of each kind
// comes, whichever kind was stored first, and no row of another kind.
TEST_F(MemberStoreOnFile, HydrationReadsEveryKindsRowsFromTheFile) {
  const auto keep = [&](MemberRowKind kind, const std::string& id, const Json& row) {
    // Stops only this helper when a write fails; the counts at the end would then show the missing
    // row.
    ASSERT_TRUE(preferences.setString(MemberRowStore::keyFor(kind, kMemberShop, id), row.dump()));
  };
  // Credit rows go in first, then members and points by turns, so the order of writing does not
  // group the rows by kind.
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    keep(MemberRowKind::Credit, "ce_" + n, balanceEvent<MemberCreditEvent>("ce_" + n, "m_" + n, 0, 5).toJson());
  }
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    keep(MemberRowKind::Member, "m_" + n, sampleMember("m_" + n, i).toJson());
    keep(MemberRowKind::Points, "pe_" + n, balanceEvent<MemberPointsEvent>("pe_" + n, "m_" + n, 0, i).toJson());
  }
  // No cloud step is given, since hydration works from the device alone.
  MemberStore store(preferences, world.fence, loop, clock, logger, MemberCloudOperations{}, tail);
  hydrate(store);
  EXPECT_EQ(store.forStore(kMemberShop).size(), 3u);
  EXPECT_EQ(store.history().size(), 3u);
  EXPECT_EQ(store.creditHistory().size(), 3u);
}

TEST_F(ScriptedCloudTest, HydrationDerivesBarcodesAndRewritesThemOnce) {
  Json row = sampleMember("m_1").toJson();
  // The barcode is taken from the digits of the phone, so 089-123-4567 gives 0891234567 and the
  // stored MBR0001 is replaced.
  row["phone"] = "089-123-4567";
  row["barcode"] = "MBR0001";
  storeRow(preferences_, MemberRowKind::Member, row);
  // Putting the row in was recorded as well, so the list is emptied before hydration.
  preferences_.written.clear();
  valueOf(loop_, store_.hydrate());
  EXPECT_EQ(store_.forStore("+66 81 222 3333")[0].barcode, "0891234567");
  const auto rows = storedRows(preferences_, MemberRowKind::Member);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.begin()->second["barcode"], "0891234567");
  // A single entry: the corrected row is written back once and no other key is touched.
  EXPECT_EQ(preferences_.written, std::vector<std::string>{rows.begin()->first});
  // An empty shop code matches no member; it does not stand for all shops.
  EXPECT_TRUE(store_.forStore("").empty());
}

// The former arrays, as an older version left them.
class FormerArraysTest : public ScriptedCloudTest {
 protected:
  void SetUp() override {
    Json wrongBarcode = sampleMember("m_1", 3).toJson();
    wrongBarcode["barcode"] = "MBR0001";
    Member otherShop = sampleMember("m_2", 4);
    otherShop.storeId = "0899999999";
    // Three kinds of entry in one array: a row whose barcode must be corrected, a text that is no
    // member, and a member of another shop.
    preferences_.setString(pref_keys::kMembers, Json::array({wrongBarcode, "not a row", otherShop.toJson()}).dump());
    preferences_.setString(pref_keys::kMemberPointsHistory,
                           Json::array({balanceEvent<MemberPointsEvent>("pe_1", "m_1", 0, 3).toJson()}).dump());
    preferences_.setString(pref_keys::kMemberCreditHistory,
                           Json::array({balanceEvent<MemberCreditEvent>("ce_1", "m_1", 0, 5).toJson()}).dump());
    // A row an interrupted run already moved, changed since: it wins.
    storeRow(preferences_, MemberRowKind::Member, otherShop.copyWith({.points = 9}).toJson());
  }

  void expectEverythingHeld(const MemberStore& store) {
    ASSERT_EQ(store.forStore(kMemberShop).size(), 1u);
    EXPECT_EQ(store.forStore(kMemberShop)[0].barcode, "0891234567");
    ASSERT_EQ(store.forStore("0899999999").size(), 1u);
    // 9 comes from the row already moved; 4 would mean that the older array entry had replaced it.
    EXPECT_EQ(store.forStore("0899999999")[0].points, 9);
    EXPECT_EQ(store.history().size(), 1u);
    EXPECT_EQ(store.creditHistory().size(), 1u);
  }
};

TEST_F(FormerArraysTest, MoveIntoRowsOnFirstReadAndLoseNothing) {
  valueOf(loop_, store_.hydrate());
  expectEverythingHeld(store_);
  // The member row that was already there and the one moved from the array, one for each shop.
  EXPECT_EQ(storedRows(preferences_, MemberRowKind::Member).size(), 2u);
  EXPECT_EQ(storedRows(preferences_, MemberRowKind::Member)
                .at(MemberRowStore::keyFor(MemberRowKind::Member, kMemberShop, "m_1"))["barcode"],
            "0891234567");
  EXPECT_EQ(storedRows(preferences_, MemberRowKind::Points).size(), 1u);
  EXPECT_EQ(storedRows(preferences_, MemberRowKind::Credit).size(), 1u);
  // What reads as no row stays where it was.
  EXPECT_EQ(storedArray(preferences_, pref_keys::kMembers), Json::array({"not a row"}));
  // Here each entry could be moved, so the key itself is gone and no empty array is left behind.
  EXPECT_FALSE(preferences_.containsKey(pref_keys::kMemberPointsHistory));
  EXPECT_FALSE(preferences_.containsKey(pref_keys::kMemberCreditHistory));

  MemberWriteTail tail;
  // A second store on the same preferences finds the history arrays gone, so what it holds must
  // come from the rows.
  MemberStore again(preferences_, world_.fence, loop_, clock_, logger_, operations(), tail);
  valueOf(loop_, again.hydrate());
  expectEverythingHeld(again);
}

TEST_F(FormerArraysTest, AMoveThatFailsKeepsTheArraysAndWritesTheirRowsLater) {
  preferences_.failWrites(true);
  // Hydration succeeds although nothing can be written: the members are read from the arrays and
  // held in memory.
  valueOf(loop_, store_.hydrate());
  expectEverythingHeld(store_);
  EXPECT_TRUE(preferences_.containsKey(pref_keys::kMemberPointsHistory));
  preferences_.failWrites(false);
  // Any later change writes the rows still owed together with its own, here m_1 and m_2 beside
  // m_3, which makes three.
  store_.upsertMember(sampleMember("m_3", 1));
  loop_.runUntilIdle();
  EXPECT_EQ(storedRows(preferences_, MemberRowKind::Member).size(), 3u);
  // The events from the arrays are stored as well, although the change that set off the write had
  // none of its own.
  EXPECT_EQ(storedRows(preferences_, MemberRowKind::Points).size(), 1u);
  EXPECT_EQ(storedRows(preferences_, MemberRowKind::Credit).size(), 1u);
}

}  // namespace
}  // namespace tamberlo

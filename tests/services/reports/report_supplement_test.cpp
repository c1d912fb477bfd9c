/*
 * Checks the records a report needs besides its sales: members, points and credit history, shifts
 * and expenses. A load names a shop and the collections wanted, and yields lists from the cloud
 * document of the shop, or from the device for the demo shop. Loads run on a manual loop, so a
 * test must settle the future before it reads the result. The last test covers the step after
 * loading, where cloud rows are merged with those of the device.
 */
#include "services/reports/report_supplement.hpp"

#include <gtest/gtest.h>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "services/reports/merge_report_records.hpp"
#include "tests/support/member_cloud_world.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using SupplementTestJson = nlohmann::ordered_json;
using testing::kMemberShop;

// One till on the embedded cloud with the store cloud the loader reads.
struct SupplementWorld {
  // The appExists callback holds a pointer to this world and reads cloudReady at each call. A test
  // can therefore switch the cloud off and on after construction, but the world must stay where it
  // was built.
  SupplementWorld()
      : till(cloud, loop, temp.path()),
        storeCloud{.documents = till.client.documents(),
                   .retry = till.retry,
                   .scope = till.world.scope,
                   .fence = till.world.fence,
                   .clock = till.clock,
                   .logger = till.logger,
                   .appExists = [this] { return cloudReady; },
                   .ensureAppCheckReady = [] { return Future<bool>::value(true); },
                   .refreshAccess = [] { return Future<bool>::value(false); }},
        sources{.cloud = storeCloud, .preferences = till.preferences, .members = till.store, .scheduler = loop} {}

  Future<ReportSupplement> load(const std::string& shop, std::vector<std::string> collections) {
    return ReportSupplement::load(sources, shop, std::move(collections));
  }
  template <class T>
  T settle(const Future<T>& future) {
    // A load makes no progress until the loop is advanced. If it failed, get() throws the error
    // here, so tests that expect a failure advance the loop themselves and look at the future.
    testing::advanceUntilDone(loop, future);
    return future.get();
  }

  // Members are built in this order, whatever the order of the initializer list. The till needs
  // the folder, the loop and the cloud; storeCloud takes its parts from the till; and sources
  // needs storeCloud. Moving a member up would hand out something not yet built.
  TempFolder temp;
  ManualScheduler loop;
  EmbeddedCloudStore cloud{loop};
  testing::MemberTill till;
  bool cloudReady = true;
  StoreCloud storeCloud;
  ReportSupplementSources sources;
};

SupplementTestJson memberRow(const std::string& id, const std::string& shop) {
  // All rows share one phone number, so they are told apart by id and shop.
  return {{"id", id}, {"storeId", shop}, {"phone", "0890000000"}, {"name", "สมาชิก " + id}};
}

TEST(ReportSupplementTest, ReadsOnlyTheShopsLiveRowsFromTheServer) {
  SupplementWorld world;
  // One row for each reason to be left out follows: flagged as deleted, named in deletedMemberIds,
  // of another shop, or not an object at all. The last is skipped without failing the load, which
  // leaves m_live.
  SupplementTestJson deleted = memberRow("m_deleted", kMemberShop);
  deleted["deleted"] = true;
  testing::putCloudDocument(world.cloud, std::string("shopMembers/") + kMemberShop,
                            {{"members",
                              {memberRow("m_live", kMemberShop), deleted, memberRow("m_merged", kMemberShop),
                               memberRow("m_other", "0899999999"), "not a row"}},
                             {"deletedMemberIds", {"m_merged"}},
                             {"pointsHistory",
                              {{{"id", "pe_1"},
                                {"memberId", "m_live"},
                                {"storeId", kMemberShop},
                                {"before", 0},
                                {"after", 5},
                                {"createdAt", "2026-03-01T10:00:00.000Z"}}}}});
  // An empty list has to be written as array(), because empty braces would not give a JSON array.
  testing::putCloudDocument(world.cloud, std::string("shopShifts/") + kMemberShop,
                            {{"shifts", SupplementTestJson::array()}});

  const ReportSupplement supplement = world.settle(world.load(kMemberShop, {"shopMembers"}));

  ASSERT_EQ(supplement.members->size(), 1u);
  EXPECT_EQ(supplement.members->front().id, "m_live");
  ASSERT_EQ(supplement.pointsHistory->size(), 1u);
  EXPECT_EQ(supplement.pointsHistory->front().after, 5);
  // The document has no credit history, and the list is then empty rather than missing, since its
  // collection was asked for.
  EXPECT_TRUE(supplement.creditHistory->empty());
  EXPECT_TRUE(reportRecords(supplement.shifts).empty());  // not asked for, though stored
}

TEST(ReportSupplementTest, ADeviceOnlyShopGetsNothingWithoutARead) {
  SupplementWorld world;
  // Once the shop is installed for a new account, its load settles with empty lists even though a
  // cloud fault is armed.
  world.settle(world.till.world.scope.installForNewAccount(kMemberShop));
  world.till.client.faults().failNext(1, "unavailable");
  const ReportSupplement supplement = world.settle(world.load(kMemberShop, {"shopMembers", "shopShifts"}));
  EXPECT_TRUE(reportRecords(supplement.members).empty());
  EXPECT_TRUE(reportRecords(supplement.shifts).empty());
}

TEST(ReportSupplementTest, FailsWithoutACloudOnALateReadAndOnAnUnreadableRow) {
  SupplementWorld world;
  // With the cloud off the load fails instead of giving empty lists, which a report could not tell
  // from a shop without records. An empty shop code fails with the same error type.
  world.cloudReady = false;
  Future<ReportSupplement> noCloud = world.load(kMemberShop, {"shopShifts"});
  testing::advanceUntilDone(world.loop, noCloud);
  EXPECT_THROW(noCloud.get(), StateError);
  Future<ReportSupplement> noShop = world.load("", {"shopShifts"});
  testing::advanceUntilDone(world.loop, noShop);
  EXPECT_THROW(noShop.get(), StateError);

  world.cloudReady = true;
  // One read never answers, and the load of both collections waits for it. The future is still
  // open after 11.9 seconds and has failed by 12.1, so the limit lies between the two. The time is
  // that of the manual loop, and the test does not wait for it.
  world.till.client.faults().hangNext(1);
  Future<ReportSupplement> late = world.load(kMemberShop, {"shopShifts", "shopExpenses"});
  world.loop.advance(std::chrono::milliseconds(11900));
  EXPECT_FALSE(late.isDone());
  world.loop.advance(std::chrono::milliseconds(200));
  ASSERT_TRUE(late.isDone());
  EXPECT_THROW(late.get(), TimeoutError);

  // The inner braces of pairs make one object and the pair around them a list of one. Its row is
  // an object of the right shop, so the bad date fails the whole load, unlike the stray string
  // among the members above.
  testing::putCloudDocument(world.cloud, std::string("shopShifts/") + kMemberShop,
                            {{"shifts", {{{"id", "s1"}, {"storeId", kMemberShop}, {"openedAt", "not a date"}}}}});
  Future<ReportSupplement> unreadable = world.load(kMemberShop, {"shopShifts"});
  testing::advanceUntilDone(world.loop, unreadable);
  EXPECT_TRUE(unreadable.hasError());
}

TEST(ReportSupplementTest, TheDemoShopReadsMembersFromTheMemberStoreAndListsFromTheDevice) {
  SupplementWorld world;
  const std::string demo(DemoShop::kShopCode);
  Member member = testing::sampleMember("m_demo");
  member.storeId = demo;
  // The event is stored together with the member, and the load returns both under the one name
  // "shopMembers".
  MemberPointsEvent earned{.id = "pe_demo",
                           .memberId = "m_demo",
                           .storeId = demo,
                           .before = 0,
                           .after = 3,
                           .createdAt = DateTime::utc(2026, 3, 2, 3)};
  world.settle(world.till.store.upsertMember(member, earned));
  // The saved text is JSON written by hand, joined around the demo shop code so that the row
  // belongs to that shop.
  world.till.preferences.setString(pref_keys::kExpenses, R"([{"id":"e1","storeId":")" + demo +
                                                             R"(","title":"ค่าไฟ","amount":500,)"
                                                             R"("spentAt":"2026-03-02T10:00:00.000"}])");
  world.till.client.faults().failNext(5, "unavailable");  // nothing may come from the cloud

  const ReportSupplement supplement = world.settle(world.load(demo, {"shopMembers", "shopExpenses", "shopShifts"}));

  ASSERT_EQ(supplement.members->size(), 1u);
  EXPECT_EQ(supplement.members->front().id, "m_demo");
  ASSERT_EQ(supplement.pointsHistory->size(), 1u);
  ASSERT_EQ(supplement.expenses->size(), 1u);
  EXPECT_EQ(supplement.expenses->front().title, "ค่าไฟ");
  EXPECT_TRUE(supplement.shifts->empty());

  // Nothing saved gave an empty list above, but saved text that cannot be parsed is an error, so
  // damaged data does not pass for a shop without shifts.
  world.till.preferences.setString(pref_keys::kCashShifts, "[not json");
  Future<ReportSupplement> broken = world.load(demo, {"shopShifts"});
  testing::advanceUntilDone(world.loop, broken);
  EXPECT_TRUE(broken.hasError());
}

TEST(MergeReportRecordsTest, TheDeviceRowWinsOnEqualOrLaterStampsAndNeverWithoutOne) {
  struct Row {
    std::string id;
    std::optional<DateTime> at;
    std::string from;
  };
  const DateTime noon = DateTime::utc(2026, 3, 1, 12);
  // Row a has equal stamps, so the device wins, and its repeat in the cloud list adds no second
  // row. Row b is one second older on the device and loses. With no stamp on either side, c goes
  // to the device; with one in the cloud alone, d stays with the cloud.
  const std::vector<Row> cloudRows{{"a", noon, "cloud"},
                                   {"b", noon, "cloud"},
                                   {"c", std::nullopt, "cloud"},
                                   {"d", noon, "cloud"},
                                   {"a", noon, "cloud again"}};
  // Row e exists on the device alone and comes after the rows in cloud order.
  const std::vector<Row> localRows{{"a", noon, "device"},
                                   {"b", noon.subtract(std::chrono::seconds(1)), "device"},
                                   {"c", std::nullopt, "device"},
                                   {"d", std::nullopt, "device"},
                                   {"e", std::nullopt, "device"}};
  const std::vector<Row> merged = mergeReportRecords(
      cloudRows, localRows, [](const Row& row) { return row.id; }, [](const Row& row) { return row.at; });
  std::vector<std::string> seen;
  for (const Row& row : merged) seen.push_back(row.id + ":" + row.from);
  EXPECT_EQ(seen, (std::vector<std::string>{"a:device", "b:cloud", "c:device", "d:cloud", "e:device"}));
}

}  // namespace
}  // namespace tamberlo

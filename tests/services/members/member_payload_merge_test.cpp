/*
 * Pins down how the cloud's copy and a till's copy of a shop's member payload become one. Each
 * test builds both sides as JSON with payload and memberRow and merges them: a winning row is
 * picked for each member, then the events that only the losing side holds are replayed on it as
 * differences. Deletions, aliases, card digests and malformed lists have their own rules. The last
 * tests cover the fingerprint that compares payloads and the size bound worked out from the local
 * side alone. No loop, store or cloud is involved.
 */
#include "services/members/member_payload_merge.hpp"

#include <gtest/gtest.h>

#include "core/shell_errors.hpp"
#include "services/members/member_payload_fingerprint.hpp"
#include "tests/support/member_cloud_world.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using testing::balanceEvent;
using testing::kMemberShop;
using testing::sampleMember;

// A time that does not parse is dropped here, so a test that needs unreadable text in the row must
// put it back afterwards.
Json memberRow(int64_t points, double credit, std::optional<std::string> updatedAt, const std::string& id = "m_1") {
  Member m = sampleMember(id, points, credit);
  m.updatedAt = updatedAt ? DateTime::tryParse(*updatedAt) : std::nullopt;
  return m.toJson();
}

// A history that is not given becomes an empty array, which leaves the merge no events to replay.
Json payload(Json members, Json points = Json::array(), Json credit = Json::array()) {
  return Json{
      {"members", std::move(members)}, {"pointsHistory", std::move(points)}, {"creditHistory", std::move(credit)}};
}

// Returns a reference into merged, so the caller must keep that value alive while it uses the row.
const Json& onlyMember(const Json& merged) {
  EXPECT_EQ(merged["members"].size(), 1u);
  return merged["members"][0];
}

// Till A awards 10 and till B 5 from the same balance of 10: both changes
// count whichever side's row is newer.
TEST(MemberPayloadMergeTest, ReplaysTheEventsTheWinnerHasNotSeen) {
  // The events tell the change and not just the result: A's is 20 - 10 = 10 and B's is 15 - 10 =
  // 5. If the remote 20 wins, 5 is added; if the local 15 wins, 10 is added. Both give 25.
  const auto eventA = balanceEvent<MemberPointsEvent>("pe_a", "m_1", 10, 20).toJson();
  const auto eventB = balanceEvent<MemberPointsEvent>("pe_b", "m_1", 10, 15).toJson();
  struct Case {
    const char* name;
    const char* remoteAt;
    const char* localAt;
  } cases[] = {
      {"remote newer", "2026-03-02T10:00:00.000", "2026-03-02T09:00:00.000"},
      {"local newer", "2026-03-02T09:00:00.000", "2026-03-02T10:00:00.000"},
      {"same moment", "2026-03-02T09:00:00.000", "2026-03-02T09:00:00.000"},
  };
  // Each side holds its own row and only its own event, as two tills do that have not yet seen
  // each other's change.
  for (const auto& c : cases) {
    const Json remote = payload(Json::array({memberRow(20, 0, c.remoteAt)}), Json::array({eventA}));
    const Json local = payload(Json::array({memberRow(15, 0, c.localAt)}), Json::array({eventB}));
    const Json merged = mergeMemberCloudPayload(kMemberShop, remote, local);
    EXPECT_EQ(onlyMember(merged)["points"], 25) << c.name;
    EXPECT_EQ(merged["pointsHistory"].size(), 2u) << c.name;
  }
}

// Neither side has events here, so the merged points show directly which row won. The local row
// wins when it is strictly newer or when the remote has no readable time; a tie keeps the remote.
TEST(MemberPayloadMergeTest, PicksTheWinningRowByUpdatedAt) {
  struct Case {
    const char* name;
    std::optional<std::string> remoteAt;
    std::optional<std::string> localAt;
    int64_t expected;  // remote row 1 point, local row 2
  } cases[] = {
      {"equal times keep remote", "2026-03-02T09:00:00.000", "2026-03-02T09:00:00.000", 1},
      {"newer local wins", "2026-03-02T09:00:00.000", "2026-03-02T09:00:01.000", 2},
      {"older local loses", "2026-03-02T09:00:01.000", "2026-03-02T09:00:00.000", 1},
      {"remote without time loses", std::nullopt, "2026-03-02T09:00:00.000", 2},
      {"unreadable remote time loses", "yesterday", "2026-03-02T09:00:00.000", 2},
      {"local without time loses", "2026-03-02T09:00:00.000", std::nullopt, 1},
  };
  for (const auto& c : cases) {
    Json remoteRow = memberRow(1, 0, c.remoteAt);
    // Writes the unreadable text into the finished row, since memberRow could not carry it there.
    if (c.remoteAt && !DateTime::tryParse(*c.remoteAt)) remoteRow["updatedAt"] = *c.remoteAt;
    const Json merged = mergeMemberCloudPayload(kMemberShop, payload(Json::array({remoteRow})),
                                                payload(Json::array({memberRow(2, 0, c.localAt)})));
    EXPECT_EQ(onlyMember(merged)["points"], c.expected) << c.name;
  }
}

TEST(MemberPayloadMergeTest, ReplaysCreditInWholeSatang) {
  // The newer remote row still has 100.10 and has not seen the spend. In whole satang the change
  // is 9997 - 10010 = -13, which gives 9997 again; subtracting the doubles directly could leave a
  // tiny remainder.
  const auto spend = balanceEvent<MemberCreditEvent>("ce_1", "m_1", 100.10, 99.97).toJson();
  const Json remote = payload(Json::array({memberRow(0, 100.10, "2026-03-02T10:00:00.000")}));
  const Json local =
      payload(Json::array({memberRow(0, 99.97, "2026-03-02T09:00:00.000")}), Json::array(), Json::array({spend}));
  const Json merged = mergeMemberCloudPayload(kMemberShop, remote, local);
  // Exact comparison is intended: a balance rebuilt from whole satang equals the literal, while
  // accumulated rounding would not.
  EXPECT_EQ(onlyMember(merged)["creditBalance"].get<double>(), 99.97);
  EXPECT_EQ(static_cast<int64_t>(std::round(onlyMember(merged)["creditBalance"].get<double>() * 100)), 9997);
}

TEST(MemberPayloadMergeTest, ABalanceBelowZeroFailsTheMerge) {
  // The winning remote balance is 20 and has not seen this spend of 50, so the replay would reach
  // -30. The merge throws and gives no payload, neither clamping to 0 nor dropping the event.
  const auto spendAll = balanceEvent<MemberCreditEvent>("ce_1", "m_1", 50, 0).toJson();
  const Json remote = payload(Json::array({memberRow(0, 20, "2026-03-02T10:00:00.000")}));
  const Json local =
      payload(Json::array({memberRow(0, 0, "2026-03-02T09:00:00.000")}), Json::array(), Json::array({spendAll}));
  try {
    mergeMemberCloudPayload(kMemberShop, remote, local);
    // Reached only if the merge returned normally.
    FAIL() << "merge succeeded";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), kMemberBalanceConflictMessage);
  }
}

TEST(MemberPayloadMergeTest, DeletionsAndAliasesComeFromTheRemoteOnly) {
  const auto event = balanceEvent<MemberPointsEvent>("pe_gone", "m_gone", 0, 5).toJson();
  Json remote = payload(Json::array({memberRow(1, 0, "2026-03-02T09:00:00.000")}));
  // The id is listed twice to show that the merged list holds it once.
  remote["deletedMemberIds"] = Json::array({"m_gone", "m_gone"});
  remote["memberAliases"] = Json{{"m_gone", "m_1"}};
  Json local = payload(
      Json::array({memberRow(1, 0, "2026-03-02T09:00:00.000"), memberRow(5, 0, "2026-03-02T09:00:00.000", "m_gone")}),
      Json::array({event}));
  // The till's own deletion list names m_1, yet m_1 must survive, because a deletion counts only
  // when the remote holds it.
  local["deletedMemberIds"] = Json::array({"m_1"});
  const Json merged = mergeMemberCloudPayload(kMemberShop, remote, local);
  // memberIds is built from the rows that remain, so the deleted member is missing here too.
  EXPECT_EQ(merged["memberIds"], Json::array({"m_1"}));
  EXPECT_EQ(merged["deletedMemberIds"], Json::array({"m_gone"}));
  EXPECT_EQ(merged["memberAliases"], (Json{{"m_gone", "m_1"}}));
  // The event of the deleted member stays in the history although its row is gone.
  EXPECT_EQ(merged["pointsHistory"].size(), 1u);
}

TEST(MemberPayloadMergeTest, KeepsEveryCardDigestAndOnlyTheShopsRows) {
  const std::string a(64, 'a'), b(64, 'b');
  Json remoteRow = memberRow(0, 0, "2026-03-02T10:00:00.000");
  remoteRow["pointCardHashes"] = Json::array({a});
  Json localRow = memberRow(0, 0, "2026-03-02T09:00:00.000");
  // One new digest, one the remote already has and one text that is no digest: the union keeps a
  // from the remote, adds b and drops the rest.
  localRow["pointCardHashes"] = Json::array({b, a, "not-a-digest"});
  Json foreign = memberRow(0, 0, "2026-03-02T09:00:00.000", "m_other");
  foreign["storeId"] = "0899999999";
  Json unscoped = memberRow(0, 0, "2026-03-02T09:00:00.000", "m_unscoped");
  // A row without a shop is taken as this shop's and gets its storeId in the merge, while a row
  // that names another shop is left out.
  unscoped.erase("storeId");
  const Json merged = mergeMemberCloudPayload(kMemberShop, payload(Json::array({remoteRow, foreign, unscoped})),
                                              payload(Json::array({localRow})));
  EXPECT_EQ(merged["memberIds"], Json::array({"m_1", "m_unscoped"}));
  EXPECT_EQ(merged["members"][0]["pointCardHashes"], Json::array({a, b}));
  EXPECT_EQ(merged["members"][1]["storeId"], kMemberShop);
}

// Lists that are missing altogether are accepted as empty, so each case fails for its own reason:
// a list that is no array, an entry that is no object, and an event without an id.
TEST(MemberPayloadMergeTest, RefusesMalformedLists) {
  struct Case {
    Json remote;
    std::string message;
  } cases[] = {
      {Json{{"members", "x"}}, "รูปแบบข้อมูลสมาชิก members ไม่ถูกต้อง"},
      {Json{{"pointsHistory", Json::array({1})}}, "รูปแบบรายการ pointsHistory ไม่ถูกต้อง"},
      {Json{{"creditHistory", Json::array({Json{{"after", 1}}})}}, "รายการ creditHistory ไม่มีรหัส"},
  };
  for (const auto& c : cases) {
    try {
      mergeMemberCloudPayload(kMemberShop, c.remote, Json::object());
      ADD_FAILURE() << c.message;
    } catch (const std::exception& e) {
      // The text is searched for and not compared whole, so the error may say more around it.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(MemberPayloadFingerprintTest, IgnoresOrderButNotContent) {
  const auto e1 = balanceEvent<MemberPointsEvent>("pe_1", "m_1", 0, 1).toJson();
  const auto e2 = balanceEvent<MemberPointsEvent>("pe_2", "m_1", 1, 2).toJson();
  const auto e3 = balanceEvent<MemberPointsEvent>("pe_3", "m_1", 2, 3).toJson();
  Json a = payload(Json::array({memberRow(1, 0, std::nullopt), memberRow(2, 0, std::nullopt, "m_2")}),
                   Json::array({e1, e2}));
  // The same two members and two events as in a, each list reversed.
  Json b = payload(Json::array({memberRow(2, 0, std::nullopt, "m_2"), memberRow(1, 0, std::nullopt)}),
                   Json::array({e2, e1}));
  // memberIds and updatedAt lie outside the fingerprint: this list does not even agree with the
  // members, and the two payloads still compare equal.
  b["memberIds"] = Json::array({"m_2"});
  b["updatedAt"] = "2026-03-02T09:00:00.000";
  EXPECT_EQ(memberPayloadFingerprint(a), memberPayloadFingerprint(b));
  // One more event is a change of content, so the fingerprints must now differ.
  b["pointsHistory"].push_back(e3);
  EXPECT_NE(memberPayloadFingerprint(a), memberPayloadFingerprint(b));
}

// The size known without merging never exceeds the merged payload's, so
// refusing on it refuses only what the merge would refuse.
TEST(MemberPayloadMergeTest, TheSizeKnownWithoutMergingIsNeverMoreThanTheMergedSize) {
  const auto event = [](const std::string& id, const char* storeId = kMemberShop) {
    auto e = balanceEvent<MemberPointsEvent>(id, "m_1", 0, 1).toJson();
    // Set on the finished JSON so that a case can give the event to another shop.
    e["storeId"] = storeId;
    return e;
  };
  const Json local =
      payload(Json::array({memberRow(2, 0, "2026-03-02T09:00:00.000")}), Json::array({event("pe_1"), event("pe_2")}),
              Json::array({balanceEvent<MemberCreditEvent>("ce_1", "m_1", 0, 1).toJson()}));
  struct Case {
    const char* name;
    Json local;
    Json remote;
  };
  const std::vector<Case> cases{
      {"no remote", local, Json::object()},
      {"the remote holds the same events in short rows", local,
       payload(Json::array(), Json::array({Json{{"id", "pe_1"}}, Json{{"id", "pe_2"}}}),
               Json::array({Json{{"id", "ce_1"}}}))},
      {"a numeric id", payload(Json::array(), Json::array({event("7")})),
       payload(Json::array(), Json::array({Json{{"id", 7}}}))},
      {"another shop's and a repeated event",
       payload(Json::array(), Json::array({event("pe_1"), event("pe_1"), event("pe_x", "0899999999")})),
       Json::object()},
  };
  for (const auto& c : cases) {
    const size_t bound = mergedMemberPayloadBytesAtLeast(kMemberShop, c.local);
    // A bound of 0 would pass the next check without saying anything, so it is ruled out first.
    EXPECT_GT(bound, 0u) << c.name;
    EXPECT_LE(bound, mergeMemberCloudPayload(kMemberShop, c.remote, c.local).dump().size()) << c.name;
  }
}

}  // namespace
}  // namespace tamberlo

/*
 * Checks how a till prepares the link behind a member's point card. The till keeps a token for
 * each member in its own preferences, while the cloud row holds only the SHA-256 digests of such
 * tokens; prepare finds or makes the token, sees that its digest is registered and returns a link
 * with the token in it. Two tills share one cloud and one loop but have separate folders and
 * preferences, so a test can compare the device that holds a token with one that does not.
 */
#include "services/members/member_point_card_access.hpp"

#include <gtest/gtest.h>

#include "core/pref_keys.hpp"
#include "platform/crypto/digest.hpp"
#include "tests/support/member_cloud_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using namespace testing;

std::string tokenKey(const std::string& memberId) {
  return std::string(pref_keys::kMemberPointCardPrefix) + kMemberShop + ":" + memberId;
}

class MemberPointCardAccessTest : public ::testing::Test {
 protected:
  // The member as the cloud document holds it, pushed by till A.
  Member cloudMember(const std::string& id, std::vector<std::string> hashes = {}) {
    Member m = sampleMember(id);
    m.pointCardHashes = std::move(hashes);
    valueOf(loop_, a_.store.upsertMember(m));
    return m;
  }
  // Reads the first row of the shop's document, so it suits tests that keep a single member in the
  // cloud.
  Json cloudRow() { return cloudDocument(cloud_, std::string("shopMembers/") + kMemberShop)["members"][0]; }

  ManualScheduler loop_;
  EmbeddedCloudStore cloud_{loop_};
  TempFolder folderA_, folderB_;
  MemberTill a_{cloud_, loop_, folderA_.path()};
  MemberTill b_{cloud_, loop_, folderB_.path()};
};

TEST_F(MemberPointCardAccessTest, RegistersTheDigestOnceAndKeepsTheKeyOutOfLogs) {
  Member member = cloudMember("m_1");
  const std::string link = valueOf(loop_, a_.pointCards.prepare(member));
  const std::string token = *a_.preferences.getString(tokenKey("m_1"));
  EXPECT_EQ(link, std::string("https://member.example.test/member/#s=") + kMemberShop + "&m=m_1&k=" + token);
  EXPECT_EQ(cloudRow()["pointCardHashes"], Json::array({sha256Hex(token)}));

  // With the digest already on the member at hand, prepare has nothing to register: the link is
  // the same and the write count stands still.
  member.pointCardHashes = {sha256Hex(token)};
  const int64_t writes = a_.client.usage().writes;
  EXPECT_EQ(valueOf(loop_, a_.pointCards.prepare(member)), link);
  EXPECT_EQ(a_.client.usage().writes, writes);
  for (const auto& line : a_.logger.lines()) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(MemberPointCardAccessTest, ReplacesMalformedStoredTokens) {
  // 32 characters are well formed. The others fail by length, by a character that is not allowed
  // at the right length, and by being empty.
  const std::string good(32, 'A');
  struct Case {
    std::string stored;
    bool kept;
  } cases[] = {{good, true}, {std::string(31, 'A'), false}, {std::string(31, 'A') + "=", false}, {"", false}};
  for (const auto& c : cases) {
    a_.preferences.setString(tokenKey("m_9"), c.stored);
    const std::string token = valueOf(loop_, a_.pointCards.localToken(kMemberShop, "m_9"));
    EXPECT_EQ(token == c.stored, c.kept) << c.stored;
    EXPECT_TRUE(MemberPointCardAccess::isWellFormedToken(token)) << token;
    // The returned token must be the stored one, or the next call would produce a different link.
    EXPECT_EQ(*a_.preferences.getString(tokenKey("m_9")), token);
  }
}

TEST_F(MemberPointCardAccessTest, APendingSignUpPreparesOnlyOnItsOwnDevice) {
  const Member filed = valueOf(loop_, a_.joins.submitJoin(std::nullopt, "0891112222", kMemberShop));
  // As a till holds it before any pull: without the sign-up's digest.
  Member held = filed;
  held.pointCardHashes.clear();
  const int64_t writes = a_.client.usage().writes;
  // The device that filed the sign-up holds its token and the filed document already has the
  // digest, so no write is needed. The other till has no such token and finds no synced member.
  EXPECT_EQ(failureOf(loop_, a_.pointCards.prepare(held)), "");
  EXPECT_EQ(a_.client.usage().writes, writes);
  EXPECT_EQ(failureOf(loop_, b_.pointCards.prepare(held)), "กรุณาซิงค์สมาชิกให้สำเร็จก่อนพิมพ์บัตร");
}

TEST_F(MemberPointCardAccessTest, ThirtyTwoDigestsAreTheLimit) {
  const std::string tokenB = valueOf(loop_, b_.pointCards.localToken(kMemberShop, "m_1"));
  // B's digest and 31 others fill the list. A would need a thirty-third and is refused, while B is
  // already among them and still gets its link.
  std::vector<std::string> hashes{sha256Hex(tokenB)};
  for (int i = 1; i < 32; ++i) hashes.push_back(sha256Hex("device " + std::to_string(i)));
  const Member member = cloudMember("m_1", hashes);
  Member asHeld = member;
  // The member at hand has no digests, so the limit and B's registration can be learned only from
  // the cloud row.
  asHeld.pointCardHashes.clear();
  EXPECT_EQ(failureOf(loop_, a_.pointCards.prepare(asHeld)), "QR สมาชิกครบจำนวนแล้ว กรุณาติดต่อผู้ดูแล");
  EXPECT_NE(valueOf(loop_, b_.pointCards.prepare(asHeld)).find(tokenB), std::string::npos);
  EXPECT_EQ(cloudRow()["pointCardHashes"].size(), 32u);
}

TEST_F(MemberPointCardAccessTest, GivesUpAfterFifteenSeconds) {
  const Member member = cloudMember("m_1");
  // Returns a future that is never answered, so only the time limit can end the first call.
  auto hang = [](const Member&) { return Promise<std::string>().future(); };
  auto first = a_.pointCards.prepare(member, hang);
  // This call has no hanging step and would succeed by itself. That it times out as well shows it
  // shares the preparation already running for the member.
  auto joined = a_.pointCards.prepare(member);
  loop_.advance(std::chrono::milliseconds(14999));
  EXPECT_FALSE(first.isDone());
  loop_.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(failureOf(loop_, joined), "สร้าง QR ไม่สำเร็จภายใน 15 วินาที กรุณาตรวจอินเทอร์เน็ตแล้วลองใหม่");
}

}  // namespace
}  // namespace tamberlo

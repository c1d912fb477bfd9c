/*
 * Follows a public sign-up from the document it is filed as, through the till that pulls it, to
 * the mark that it is consumed. Tests file sign-ups either through submitJoin or by writing the
 * document straight to the embedded cloud, then ask the joins service or the member store for the
 * pending ones and read the documents back as JSON. A pull comes before markConsumed wherever the
 * marking is to succeed, because the ids must be known to belong to the shop.
 */
#include "services/members/member_join_cloud.hpp"

#include <gtest/gtest.h>

#include "tests/support/member_cloud_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using namespace testing;

class MemberJoinCloudTest : public ::testing::Test {
 protected:
  // A sign-up document as the public page files it.
  void fileSignUp(const std::string& id, const std::string& phone, const std::string& storeId = kMemberShop,
                  bool consumed = false) {
    CloudMap document{{"id", id},       {"storeId", storeId},   {"phone", phone},
                      {"name", "ลูกค้า"}, {"consumed", consumed}, {"createdAt", "2026-03-01T08:00:00.000"}};
    till_.client.documents().set(CollectionPath(MemberJoinCloud::kCollection).doc(id), document);
    // Drains the loop so that the document is in the cloud before the test goes on.
    loop_.runUntilIdle();
  }
  Json signUp(const std::string& id) { return cloudDocument(cloud_, std::string("shopMemberJoins/") + id); }

  ManualScheduler loop_;
  EmbeddedCloudStore cloud_{loop_};
  TempFolder folder_;
  MemberTill till_{cloud_, loop_, folder_.path()};
};

TEST_F(MemberJoinCloudTest, SubmitStoresThePhoneDigitsAndRefusesShortOnes) {
  // Name, phone and shop code are each normalised: the name is trimmed, the dashes go, and +66 81
  // 222 3333 becomes the code with a leading 0.
  const Member member = valueOf(loop_, till_.joins.submitJoin("  นิด  ", "081-234-5678", "+66 81 222 3333"));
  const Json document = signUp(member.id);
  EXPECT_EQ(document["phone"], "0812345678");
  EXPECT_EQ(document["storeId"], kMemberShop);
  EXPECT_EQ(document["name"], "นิด");
  EXPECT_EQ(document["consumed"], false);
  ASSERT_EQ(document["pointCardHashes"].size(), 1u);
  EXPECT_EQ(member.id.size(), 10u);

  // 0812-3456 has only eight digits, so it is refused.
  EXPECT_EQ(failureOf(loop_, till_.joins.submitJoin(std::nullopt, "0812-3456", kMemberShop)), "เบอร์โทรไม่ถูกต้อง");
}

TEST_F(MemberJoinCloudTest, ASignUpWithAMembersNumberWrittenAnotherWayIsConsumedNotImported) {
  // The held number has dashes and the sign-up has none, so the two match only when compared by
  // digits. The store then ends with two members: this one and m_new.
  valueOf(loop_, till_.store.upsertMember(sampleMember("m_1", 0, 0, "089-123-4567")));
  fileSignUp("m_dup", "0891234567");
  fileSignUp("m_new", "0890000000");
  const auto result = valueOf(loop_, till_.store.pullFromCloud(kMemberShop));
  EXPECT_TRUE(result.ok) << result.message;
  EXPECT_EQ(till_.store.forStore(kMemberShop).size(), 2u);
  EXPECT_EQ(signUp("m_dup")["consumed"], true);
  EXPECT_EQ(signUp("m_new")["consumed"], true);
  const Json members = cloudDocument(cloud_, std::string("shopMembers/") + kMemberShop)["members"];
  ASSERT_EQ(members.size(), 2u);
  // These sign-ups were filed without a card digest, and the member rows leave the field out
  // instead of holding an empty list.
  for (const Json& row : members) EXPECT_FALSE(row.contains("pointCardHashes")) << row.dump();
}

TEST_F(MemberJoinCloudTest, OtherShopsAndConsumedSignUpsAreLeftAlone) {
  fileSignUp("m_other", "0890000001", "0899999999");
  fileSignUp("m_done", "0890000002", kMemberShop, true);
  EXPECT_EQ(valueOf(loop_, till_.store.importPendingJoins(kMemberShop)), 0);
  EXPECT_TRUE(till_.store.forStore(kMemberShop).empty());
  // fileSignUp writes no consumedAt, so finding one would reveal a write by the till. For m_done
  // the consumed flag could not show that, as it was true from the start.
  EXPECT_FALSE(signUp("m_other").contains("consumedAt"));
  EXPECT_FALSE(signUp("m_done").contains("consumedAt"));
  // No pull for this shop returned m_other, so its shop is not confirmed and the marking fails.
  EXPECT_EQ(failureOf(loop_, till_.joins.markConsumed({"m_other"})), "ยังยืนยันร้านของรายการสมัครสมาชิกไม่ได้");
}

TEST_F(MemberJoinCloudTest, AnImportedSignUpBringsOnlyItsOneDigest) {
  const std::string a(64, 'a'), b(64, 'b');
  // Two digests are filed and the first one is taken. The document has no createdAt either, so the
  // member gets the till's current time.
  CloudMap document{{"id", "m_x"},
                    {"storeId", kMemberShop},
                    {"phone", "0890000003"},
                    {"pointCardHashes", CloudValue(CloudArray{a, b})}};
  till_.client.documents().set(CollectionPath(MemberJoinCloud::kCollection).doc("m_x"), document);
  const auto pending = valueOf(loop_, till_.joins.pullPending(kMemberShop));
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].member.pointCardHashes, std::vector<std::string>{a});
  EXPECT_EQ(pending[0].member.createdAt, till_.clock.now());
}

TEST_F(MemberJoinCloudTest, MarksInBatchesOfFourHundred) {
  // 401 is one more than a batch holds, which forces a second commit. The phones run from
  // 0890010000 to 0890010400, so no two sign-ups share a number.
  for (int i = 0; i < 401; ++i) {
    till_.client.documents().set(CollectionPath(MemberJoinCloud::kCollection).doc("m_" + std::to_string(i)),
                                 CloudMap{{"id", "m_" + std::to_string(i)},
                                          {"storeId", kMemberShop},
                                          {"phone", "08900" + std::to_string(10000 + i)}});
  }
  loop_.runUntilIdle();
  std::vector<std::string> ids;
  for (const auto& join : valueOf(loop_, till_.joins.pullPending(kMemberShop))) ids.push_back(join.docId);
  ASSERT_EQ(ids.size(), 401u);
  std::vector<size_t> commits;
  // Listening starts after the sign-ups are written, so the sizes are those of the marking commits
  // alone.
  auto watch = cloud_.listen([&](const WrittenDocuments& written) { commits.push_back(written.size()); });
  EXPECT_EQ(failureOf(loop_, till_.joins.markConsumed(ids)), "");
  EXPECT_EQ(commits, (std::vector<size_t>{400, 1}));
  EXPECT_EQ(signUp("m_400")["consumed"], true);
}

TEST_F(MemberJoinCloudTest, WatchTellsOfUnconsumedSignUps) {
  std::vector<bool> heard;
  auto watch = till_.joins.watchPending(
      kMemberShop, [&](bool pending) { heard.push_back(pending); }, [](auto) {});
  loop_.runUntilIdle();
  fileSignUp("m_1", "0890000004");
  // The first answer reports that nothing is pending yet; the filed sign-up then brings true.
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
  std::vector<bool> demo;
  auto demoWatch = till_.joins.watchPending(
      "store_demo", [&](bool pending) { demo.push_back(pending); }, [](auto) {});
  // The loop is not run after this watch begins, so its single false has to come within the call
  // itself.
  EXPECT_EQ(demo, std::vector<bool>{false});
}

TEST_F(MemberJoinCloudTest, JoinUrlUsesTheNormalisedShopCode) {
  // The country prefix +66 becomes 0 and the separators go, so both spellings of a shop code lead
  // to one address.
  EXPECT_EQ(till_.joins.joinUrl("+66 81-222-3333"), "https://shop.example.test/m/0812223333");
  EXPECT_EQ(till_.joins.joinUrl("+66 81-222-3333"), till_.joins.joinUrl("0812223333"));
}

}  // namespace
}  // namespace tamberlo

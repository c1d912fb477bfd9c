/*
 * Checks that a member's portal link carries store, member and key after the "#", which browsers
 * do not send to the server, and that a malformed part raises an error instead of giving a link.
 */
#include "services/print/member_cards/member_portal_link.hpp"

#include <gtest/gtest.h>

#include "platform/crypto/secure_random.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

TEST(MemberPortalLinkTest, PutsThePartsInTheFragmentAndRefusesMalformedOnes) {
  TempFolder folder;
  FileAccountDeletionFenceStorage storage(AppSupportDirectory(folder.path()), kLocalShopScopeMarkers,
                                          secureRandomBytes);
  LocalShopCloudScope scope(storage);
  const std::string key(32, 'k');
  EXPECT_EQ(memberPortalLink(scope, "0812223333", "m_1", key, "portal.test"),
            "https://portal.test/member/#s=0812223333&m=m_1&k=" + key);
  // Each row spoils one part and leaves the others valid. key.substr(1) has 31 characters; adding
  // "=" makes it 32 again, so that row must fail for its character and not its length.
  struct Case {
    std::string storeId, memberId, key;
  } bad[] = {
      {"0812223", "m_1", key},    {"0812223333?x", "m_1", key},         {"0812223333", "", key},
      {"0812223333", "m 1", key}, {"0812223333", "m_1", key.substr(1)}, {"0812223333", "m_1", key.substr(1) + "="},
  };
  for (const auto& c : bad) {
    try {
      memberPortalLink(scope, c.storeId, c.memberId, c.key, "portal.test");
      ADD_FAILURE() << c.storeId << " " << c.memberId << " " << c.key;
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "ข้อมูล QR บัตรสมาชิกไม่ถูกต้อง");
    }
  }
}

}  // namespace
}  // namespace tamberlo

// An import on one till over one embedded member cloud shared with another.
#include <gtest/gtest.h>

#include <QPushButton>

#include "features/admin/members/admin_members_page.hpp"
#include "tests/features/admin/members_page_world.hpp"
#include "tests/support/member_cloud_world.hpp"
#include "tests/support/share_page_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo::testing {
namespace {

// Till A runs the members page; till B is the member store of another till.
class MembersImportTwoTillsTest : public ::testing::Test {
 protected:
  // The hub works through till A's cloud operations. Its watch hands back an empty subscription
  // and calls neither callback, so changes from the other till reach the hub through the test's
  // own pulls and the order of events stays fixed.
  MembersImportTwoTillsTest() {
    world.hub.useMemberCloud({.operations = a.operations(),
                              .watchPending = [](const std::string&, std::function<void(bool)>,
                                                 std::function<void(std::exception_ptr)>) { return Subscription(); }});
    world.signIn(kMemberShop);
  }
  ManualScheduler& loop() { return world.harness.scheduler(); }
  // Returns a copy, so the result can be used after the store changes, and an empty optional when
  // the store does not hold the member.
  std::optional<Member> inStore(MemberStore& store, const std::string& id) {
    const Member* m = store.heldMember(kMemberShop, id);
    return m ? std::optional(*m) : std::nullopt;
  }

  // Has to be declared first: the cloud and both tills below are built with its scheduler. The
  // folders likewise come before the tills that use their paths.
  SharePageWorld world;
  EmbeddedCloudStore cloud{world.harness.scheduler()};
  TempFolder folderA, folderB;
  MemberTill a{cloud, world.harness.scheduler(), folderA.path()};
  MemberTill b{cloud, world.harness.scheduler(), folderB.path()};
};

TEST_F(MembersImportTwoTillsTest, ANameChangedOnAnotherTillSurvivesAnImportThatDoesNotNameTheMember) {
  Member somchai = sampleMember("m_a", 10, 0, "0811112222");
  Member manee = sampleMember("m_b", 5, 0, "0898765432");
  manee.name = "มานี";
  valueOf(loop(), world.hub.memberStoreProvider().upsertMember(somchai));
  valueOf(loop(), world.hub.memberStoreProvider().upsertMember(manee));
  ASSERT_TRUE(valueOf(loop(), b.store.pullFromCloud(kMemberShop)).ok);
  ASSERT_TRUE(inStore(b.store, "m_b"));

  // Till B renames m_b at 9:30 and the import runs at 10:00. If the import stamped m_b as well,
  // its older name would carry the later time and win over the rename.
  b.clock.set(DateTime::local(2026, 3, 10, 9, 30, 0));
  valueOf(loop(), b.store.upsertMember(inStore(b.store, "m_b")->copyWith({.name = "มานี มีนา"})));

  world.cloud.clock.set(DateTime::local(2026, 3, 10, 10, 0, 0));
  MemberPagesServices services = memberPagesOver(world.hub);
  services.files = world.files();
  world.harness.mount(new AdminMembersPage(std::move(services)));
  world.harness.settle();
  // Names m_a alone, with a new name and 30 points in place of 10.
  world.pickAnswer = "สมชาย,0811112222,30\n";
  world.harness.click(world.visible<QPushButton>("members_import"));
  world.harness.settle();
  QPushButton* confirm = nullptr;
  for (QPushButton* button : world.harness.window().findChildren<QPushButton*>()) {
    if (button->isVisible() && button->text() == "นำเข้า") confirm = button;
  }
  ASSERT_NE(confirm, nullptr);
  auto* page = world.harness.window().findChild<AdminMembersPage*>();
  world.harness.click(confirm);
  // The import runs on the scheduler, so the test waits for the page to finish before reading the
  // notice.
  ASSERT_TRUE(loop().runUntil([page] { return !page->importing(); }));
  world.harness.settle();
  ASSERT_EQ(world.noticeText(), "นำเข้าแล้ว · ใหม่ 0 · อัปเดต 1");

  // A pushes its import; both tills then read the cloud.
  valueOf(loop(), world.hub.memberStoreProvider().pullFromCloud(kMemberShop));
  ASSERT_TRUE(valueOf(loop(), b.store.pullFromCloud(kMemberShop)).ok);
  EXPECT_EQ(inStore(b.store, "m_b")->name, std::optional<std::string>("มานี มีนา"));
  EXPECT_EQ(inStore(b.store, "m_a")->points, 30);
  EXPECT_EQ(inStore(b.store, "m_a")->name, std::optional<std::string>("สมชาย"));
  // Till A must end up with the new name as well, which shows that its import did not hold on to
  // the old copy.
  EXPECT_EQ(inStore(world.hub.memberStoreProvider(), "m_b")->name, std::optional<std::string>("มานี มีนา"));
}

}  // namespace
}  // namespace tamberlo::testing

/*
 * Drives the members list page, its add form and the pages it opens as a user would, and checks
 * what reaches the screen and the hub. Members go in through hold() or the add form; what comes
 * out is read from the list model, from widgets found by object name, or from the hub's
 * membersProvider. The tap, type and hold helpers settle the harness before they return, so the
 * checks after them need no waiting. Two plain tests build a MembersPageWorld for each round,
 * because a round must start from an empty hub.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/text/elided_label.hpp"

#include "features/admin/members/add_member_dialog.hpp"
#include "features/admin/members/member_action_page.hpp"
#include "features/admin/members/member_points_page.hpp"
#include "tests/features/admin/members_page_world.hpp"

namespace tamberlo::testing {
namespace {

// Googletest makes a fresh fixture for each test, so the hub starts without members. Tests that
// read world.page must call openMembers() first, since the pointer is null until then.
class MembersPageTest : public ::testing::Test {
 protected:
  // Gives ids in row order, after the search has filtered them, so it tells both which members
  // match and how they are ordered.
  std::vector<std::string> listed() {
    std::vector<std::string> ids;
    for (int row = 0; row < world.page->model().rowCount(); ++row) ids.push_back(world.page->model().memberAt(row).id);
    return ids;
  }
  QString count() { return world.visible<QLabel>("members_count")->text(); }
  bool emptyShown() { return world.visible<QLabel>("members_empty") != nullptr; }
  // The add form filled and saved; the form's fields as the user types them.
  void addThroughForm(const QString& phone, const QString& name = "", std::optional<QString> points = {}) {
    // The form has to be on screen before its fields are typed into, because type() throws when no
    // visible field has the name.
    world.tap("members_add");
    world.type("add_member_phone", phone);
    world.type("add_member_name", name);
    // Points left out keep what the form opened with, which differs from passing an empty string:
    // that would clear the field.
    if (points) world.type("add_member_points", *points);
    world.tap("add_member_save");
  }

  MembersPageWorld world;
};

TEST_F(MembersPageTest, AnEmptyShopAndASearchThatMatchesNothingShowTheEmptyText) {
  world.openMembers();
  EXPECT_EQ(count(), "0 รายการ");
  EXPECT_TRUE(emptyShown());
  EXPECT_EQ(world.visible<QLabel>("members_empty")->text(), "ยังไม่มีสมาชิก — กดเพิ่มได้เลย");
  // Held after the page was opened, so the row, the count and the hidden empty text show that the
  // page follows the hub.
  world.hold({shopMember("m_a", "Somchai", "0811112222")});
  EXPECT_EQ(count(), "1 รายการ");
  EXPECT_FALSE(emptyShown());
  // The member is still in the hub here: the count and the empty text go by the rows left after
  // the search.
  world.type("members_search", "ไม่มีใคร");
  EXPECT_EQ(count(), "0 รายการ");
  EXPECT_TRUE(emptyShown());
}

TEST_F(MembersPageTest, TheSearchMatchesNamePhoneAndCardCodeAsTextAndTheRowsAreReversed) {
  world.hold({shopMember("m_a", "Somchai", "0811112222", 12, 1250.5), shopMember("m_b", "มานี", "0898765432"),
              shopMember("m_c", std::nullopt, "0810003333")});
  world.openMembers();
  // The expected order is taken from the provider and turned round, so the check holds whatever
  // order the hub publishes in.
  std::vector<std::string> published;
  for (const Member& m : world.hub.membersProvider.value()) published.push_back(m.id);
  std::vector<std::string> reversed(published.rbegin(), published.rend());
  EXPECT_EQ(listed(), reversed);
  // Case is ignored, and spaces around the query are trimmed, so "  0898 " finds m_b. Hyphens and
  // spaces inside it are kept as text: "089-876" finds nothing although 0898765432 contains
  // 089876.
  const struct {
    const char* query;
    std::vector<std::string> ids;
  } cases[] = {{"081", {"m_a", "m_c"}}, {"SOM", {"m_a"}}, {"089-876", {}}, {"0898 765", {}}, {"  0898 ", {"m_b"}}};
  for (const auto& c : cases) {
    world.type("members_search", c.query);
    std::vector<std::string> got = listed();
    // Sorted because the rows come reversed while the expected ids are written in ascending order.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.ids) << c.query;
  }
  world.type("members_search", "Somchai");
  const QModelIndex row = world.page->model().index(0, 0);
  EXPECT_EQ(row.data(AdminMemberListModel::subtitleRole).toString(), "0811112222 · แต้ม 12 · เงินเซนต์ 1,250.5");
  world.type("members_search", "0810003333");
  // m_c has no name, so its phone number takes the place of the title.
  EXPECT_EQ(world.page->model().index(0, 0).data(Qt::DisplayRole).toString(), "0810003333");
}

// The list keeps its copy of the members between changes: a change shows in
// the rows and the search whether the page was in view or under another.
TEST(MembersPageChangeTest, AChangedMemberIsListedAndFoundByItsNewTexts) {
  // The second round changes the members while the credit page covers the list, where a refresh
  // tied to being in view would miss the change.
  for (const bool underAnother : {false, true}) {
    MembersPageWorld world;
    world.hold({shopMember("m_a", "Somchai", "0811112222"), shopMember("m_b", "มานี", "0898765432"),
                shopMember("m_c", "Chai", "0810003333")});
    world.openMembers();
    if (underAnother) world.openCredit("m_c");
    // A copy, so that the edit does not touch the hub's list before hold() passes it on.
    Member renumbered = world.held("m_a");
    // Both fields get the new number, so no old value is left for the search for 0811112222 to
    // find.
    renumbered.phone = renumbered.barcode = "0899990000";
    world.hold({renumbered, world.held("m_b").copyWith({.name = "มานพ", .points = 7})});
    if (underAnother) {
      world.harness.navigator().pop();
      world.harness.settle();
    }
    // Shown again, the rows have the change before anything is typed.
    std::vector<std::string> shown;
    for (int row = 0; row < world.page->model().rowCount(); ++row) {
      const QModelIndex index = world.page->model().index(row, 0);
      shown.push_back(
          (index.data(Qt::DisplayRole).toString() + " " + index.data(AdminMemberListModel::subtitleRole).toString())
              .toStdString());
    }
    // Sorting compares UTF-8 bytes, which puts the Latin names before the Thai one: Chai, Somchai,
    // มานพ.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Chai 0810003333 · แต้ม 0 · เงินเซนต์ 0", "Somchai 0899990000 · แต้ม 0 · เงินเซนต์ 0",
                                        "มานพ 0898765432 · แต้ม 7 · เงินเซนต์ 0"}))
        << (underAnother ? "under another page" : "");
    // Each changed text is searched in its new and its old form; the old one must find nothing.
    // "chai" matches both Chai and Somchai, as a part of the name and without regard to case.
    const struct {
      const char* query;
      std::vector<std::string> ids;
    } cases[] = {{"มานพ", {"m_b"}}, {"มานี", {}}, {"0899990000", {"m_a"}}, {"0811112222", {}}, {"chai", {"m_a", "m_c"}}};
    for (const auto& c : cases) {
      world.type("members_search", c.query);
      std::vector<std::string> got;
      for (int row = 0; row < world.page->model().rowCount(); ++row)
        got.push_back(world.page->model().memberAt(row).id);
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, c.ids) << c.query << (underAnother ? " under another page" : "");
    }
    world.type("members_search", "มานพ");
    EXPECT_EQ(world.page->model().index(0, 0).data(AdminMemberListModel::subtitleRole).toString(),
              "0898765432 · แต้ม 7 · เงินเซนต์ 0");
  }
}

TEST_F(MembersPageTest, TheAddFormCleansThePhoneAndRefusesADuplicate) {
  world.openMembers();
  // Spaces and hyphens are removed before saving, so "081 234-5678" is stored as 0812345678.
  addThroughForm("081 234-5678", "   ");
  ASSERT_EQ(world.hub.membersProvider.value().size(), 1u);
  const Member added = world.hub.membersProvider.value().front();
  EXPECT_EQ(added.phone, "0812345678");
  EXPECT_FALSE(added.name.has_value()) << "a name of spaces is no name";
  EXPECT_EQ(added.points, 0);
  // Ten characters are the "m_" prefix and eight more.
  EXPECT_EQ(added.id.size(), 10u);
  EXPECT_EQ(added.id.substr(0, 2), "m_");
  EXPECT_EQ(listed(), std::vector<std::string>{added.id});

  // Written differently but cleaned to the same 0812345678, so the duplicate check has to compare
  // the cleaned number.
  addThroughForm("08-1234 5678");
  EXPECT_EQ(world.noticeText(), "เบอร์นี้มีสมาชิกอยู่แล้ว");
  EXPECT_EQ(world.hub.membersProvider.value().size(), 1u);

  // Cleaning leaves an empty phone, and nothing is added.
  addThroughForm("---");
  EXPECT_EQ(world.hub.membersProvider.value().size(), 1u) << "only hyphens: dropped without a notice";
}

TEST_F(MembersPageTest, TheAddFormChecksOnlyOnSaveAndItsPointsNeverGoBelowZero) {
  world.openMembers();
  world.tap("members_add");
  // The phone is already empty here, yet the error waits for the first save.
  EXPECT_FALSE(world.visible<QLabel>("add_member_phone_error"));
  // The field starts at 0 and minus leaves it there, so the two presses of plus below give 2 and
  // not 1.
  world.tap("add_member_minus");
  EXPECT_EQ(world.visible<QLineEdit>("add_member_points")->text(), "0");
  world.tap("add_member_plus");
  world.tap("add_member_plus");
  EXPECT_EQ(world.visible<QLineEdit>("add_member_points")->text(), "2");
  world.tap("add_member_save");
  EXPECT_EQ(world.visible<QLabel>("add_member_phone_error")->text(), "กรุณาใส่เบอร์โทร");
  world.type("add_member_phone", "0899999999");
  // One more than the limit of 999,999,999. The phone is valid by now, so the points alone hold
  // the save back.
  world.type("add_member_points", "1000000000");
  world.tap("add_member_save");
  EXPECT_EQ(world.visible<QLabel>("add_member_points_error")->text(), "แต้มต้องไม่เกิน 999,999,999 แต้ม");
  EXPECT_TRUE(world.hub.membersProvider.value().empty());
  world.type("add_member_points", "");
  world.tap("add_member_save");
  ASSERT_EQ(world.hub.membersProvider.value().size(), 1u);
  EXPECT_EQ(world.hub.membersProvider.value().front().points, 0) << "an emptied field saves 0";
}

TEST_F(MembersPageTest, ThePointsRuleButtonFollowsThePermissionAndTheOwner) {
  world.openMembers();
  // The permission decides whether the button exists, and ownership decides its wording. The set
  // of rights is replaced in each round, so nothing carries over from the round before.
  const struct {
    bool permitted, owner;
    const char* label;
  } cases[] = {{true, true, "ตั้งค่าแต้ม"}, {true, false, "กติกาแต้มของร้าน"}, {false, false, nullptr}};
  for (const auto& c : cases) {
    StaffPermissionSet rights{StaffPermission::members};
    if (c.permitted) rights.insert(StaffPermission::pointsSettings);
    world.hub.staffPermissionsProvider().set(rights);
    world.hub.isShopOwnerProvider().set(c.owner);
    world.harness.settle();
    auto* button = world.visible<QPushButton>("member_point_rules");
    if (!c.label) {
      EXPECT_EQ(button, nullptr);
      continue;
    }
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), c.label);
  }
  // The last case took the right away, so it is granted again before the tap. The owner flag is
  // still false, which shows that a viewer's button opens the settings too.
  world.hub.staffPermissionsProvider().set({StaffPermission::members, StaffPermission::pointsSettings});
  world.harness.settle();
  world.tap("member_point_rules");
  EXPECT_EQ(world.pushed, std::vector<std::string>{"/admin/settings/points"});
}

TEST_F(MembersPageTest, TheActionRowKeepsItsWidthAndScrollsOnAPhone) {
  // A second world at phone size, beside the fixture's own at 1280x720; the two have separate hubs
  // and members.
  MembersPageWorld phone({390, 844});
  phone.openMembers();
  auto* row = phone.visible<QScrollArea>("members_action_row");
  ASSERT_NE(row, nullptr);
  // The content stays at its minimum width while the window is 390 wide, so the scroll bar must
  // have a range to move in.
  EXPECT_GE(row->widget()->width(), AdminMembersPage::kActionRowMinWidth);
  EXPECT_TRUE(row->horizontalScrollBar()->maximum() > 0);
  phone.hold({shopMember("m_a", "Somchai", "0811112222", 12, 40)});
  phone.harness.savePng("members_390x844");
  world.hold({shopMember("m_a", "Somchai", "0811112222", 12, 40), shopMember("m_b", "มานี มีนา", "0898765432", 3)});
  world.openMembers();
  world.harness.savePng("members_1280x720");
}

// The pages fill their body on a later loop turn: one deleted before that
// turn (its window closed, say) is neither filled nor listening.
TEST(MembersPageFillTest, APageDeletedBeforeItsBodyIsFilledGoesCleanly) {
  const struct {
    const char* page;
    std::function<QWidget*(MembersPageWorld&)> make;
  } cases[] = {
      {"members", [](MembersPageWorld& world) { return new AdminMembersPage(world.services()); }},
      {"points", [](MembersPageWorld& world) { return new MemberPointsPage(world.services(), "m_a"); }},
  };
  for (const auto& c : cases) {
    MembersPageWorld world;
    world.hold({shopMember("m_a", "Somchai", "0811112222", 12)});
    // Deleted before any settle, so the turn that would fill the body has not run yet. The settle
    // below runs that turn with the page gone.
    delete c.make(world);
    world.harness.settle();
    // The change would reach a listener the page had left behind. Getting through it without a
    // crash is the real check; the points only confirm that the hub took the change.
    world.hold({world.held("m_a").copyWith({.points = 13})});
    EXPECT_EQ(world.held("m_a").points, 13) << c.page;
  }
}

TEST_F(MembersPageTest, TheActionPageShowsTheMemberAndOpensItsPointsPage) {
  // The name is stored with spaces around it, and the action page shows it trimmed.
  world.hold({shopMember("m_a", "  Somchai ", "0811112222", 12, 40)});
  world.openMembers();
  world.page->openMember(world.held("m_a"));
  world.harness.settle();
  auto* action = world.visibleOf<MemberActionPage>();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->findChild<ElidedLabel*>()->text(), "Somchai");
  // Goes on from the action page to the points page for the same member, whose balance of 12
  // proves the id was carried along.
  world.tap("member_action_points");
  auto* points = world.visibleOf<MemberPointsPage>();
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(world.visible<QLabel>("points_balance")->text(), "12");
}

}  // namespace
}  // namespace tamberlo::testing

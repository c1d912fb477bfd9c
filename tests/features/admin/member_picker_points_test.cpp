// The till's member picker opens the member's points page from a row's button.
#include <gtest/gtest.h>

#include <QLabel>

#include "app/till_screen_sources.hpp"
#include "features/admin/members/member_points_page.hpp"
#include "features/till/members/member_picker.hpp"
#include "tests/features/admin/members_page_world.hpp"
#include "tests/features/till/member_picker_rows.hpp"
#include "tests/features/till/till_page_world.hpp"

namespace tamberlo::testing {
namespace {

TEST(MemberPickerPointsTest, TheRowButtonPushesThePointsPageOverThePicker) {
  TillPageWorld world;
  // The opener lambdas below capture services by reference, so it has to stay alive for as long as
  // a click can still open the points page.
  MemberPagesServices services = memberPagesOver(world.hub);
  // The openers nest: the cart button opens a picker built with a pointsSheet callback, and that
  // callback opens the points page from the widget the picker hands it.
  world.moreOpeners = [&](TillPageOpeners& o) {
    o.memberPicker = [&](QWidget* context) {
      return openMemberPicker(context, memberPickerSources(world.hub, world.harness.scheduler()),
                              {.pointsSheet = [&](QWidget* from, std::string memberId) {
                                return openMemberPointsSheet(from, services, std::move(memberId));
                              }});
    };
  };
  Member member;
  member.id = "m_a";
  member.storeId = TillPageWorld::kShop;
  member.phone = "0811112222";
  member.name = "Somchai";
  member.points = 42;
  world.hub.memberStoreProvider().upsertMember(member);
  world.mount();
  world.harness.click(world.harness.window().findChild<QWidget*>("cart_customer_button"));
  world.harness.settle();
  // The tap has to hit the row of m_a, whose 42 stored points are what the balance label must
  // show.
  ASSERT_TRUE(tapMemberRow(world.harness.window(), "m_a", true));
  world.harness.settle();
  MemberPointsPage* page = nullptr;
  // findChildren also returns hidden widgets, so the loop keeps a page that is really on screen
  // and leaves page null if none is.
  for (auto* p : world.harness.window().findChildren<MemberPointsPage*>()) {
    if (p->isVisible()) page = p;
  }
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->findChild<QLabel*>("points_balance")->text(), "42");
}

}  // namespace
}  // namespace tamberlo::testing

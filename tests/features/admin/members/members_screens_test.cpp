// The members pages at a phone's and a desktop's size, for review.
#include <gtest/gtest.h>

#include "features/admin/members/settings_points_page.hpp"
#include "services/print/member_cards/member_card_pdf.hpp"
#include "tests/features/admin/members_page_world.hpp"
#include "tests/support/poppler_tools.hpp"
#include "tests/support/recording_pdf_print_dialog.hpp"

namespace tamberlo::testing {
namespace {

constexpr QSize kReviewSizes[] = {{390, 844}, {1920, 1080}};

// The name "members" at 390 by 844 gives "members_390x844". Each arg() fills the lowest marker
// left, so a name must not contain a marker such as %1 itself.
QString shotName(const char* name, QSize size) {
  return QString("%1_%2x%3").arg(name).arg(size.width()).arg(size.height());
}

// Three different rows for the pictures: points with a large credit, a few points without credit,
// and a member with no name but some credit.
void seedMembers(MembersPageWorld& world) {
  world.hold({shopMember("m_a", "สมชาย ใจดี", "0811112222", 120, 1250.5), shopMember("m_b", "มานี มีนา", "0898765432", 3),
              shopMember("m_c", std::nullopt, "0810003333", 0, 40)});
}

TEST(MembersScreensTest, MembersAndAddForm) {
  for (const QSize size : kReviewSizes) {
    MembersPageWorld world(size);
    seedMembers(world);
    world.openMembers();
    world.harness.savePng(shotName("members", size));
    // The form is filled but not saved, so the picture shows it with the phone as typed, before
    // cleaning.
    world.tap("members_add");
    world.type("add_member_phone", "081 234-5678");
    world.type("add_member_name", "ลูกค้าใหม่");
    world.harness.savePng(shotName("member_add", size));
  }
}

TEST(MembersScreensTest, PointsWithHistoryAndCredit) {
  for (const QSize size : kReviewSizes) {
    MembersPageWorld world(size);
    seedMembers(world);
    // No members page is mounted in this world, so the sheet opens over the plain base widget.
    world.openPoints("m_a");
    // The first save gives a reason and leaves the amount as the page opened it; the second picks
    // the add mode and gives 30.
    world.type("points_reason", "ของแถม");
    world.tap("points_save");
    world.tap("points_mode_add");
    world.type("points_amount", "30");
    world.tap("points_save");
    world.harness.advance(std::chrono::seconds(5));
    world.harness.savePng(shotName("member_points", size));
    // The points page is popped first, otherwise the credit page would be stacked on top of it.
    world.harness.navigator().pop();
    world.harness.settle();
    world.openCredit("m_a");
    world.tap("credit_mode_add");
    world.harness.savePng(shotName("member_credit", size));
  }
}

TEST(MembersScreensTest, PointsRuleForTheOwnerAndAViewer) {
  for (const bool owner : {true, false}) {
    for (const QSize size : kReviewSizes) {
      MembersPageWorld world(size);
      ShopSettings settings = world.hub.shopSettingsProvider.value();
      // 0.04 points per baht is one point for 25 baht, since 1 / 0.04 = 25.
      settings.pointsPerBaht = 0.04;
      world.hub.shopSettingsProvider.set(settings);
      // A viewer needs both the staff role in the session and the owner flag set below. The
      // session is copied, changed and set back as a whole.
      if (!owner) {
        StoreSession admin = *world.hub.sessionProvider.value();
        admin.staffRole = StaffRole::admin;
        admin.staffId = "st_2";
        world.hub.sessionProvider.set(admin);
        world.harness.settle();
      }
      // Rights and owner flag are written after the session change has settled, so these are the
      // last values set before the page is mounted.
      world.hub.staffPermissionsProvider().set({StaffPermission::members, StaffPermission::pointsSettings});
      world.hub.isShopOwnerProvider().set(owner);
      world.harness.mount(
          new SettingsPointsPage({.shared = world.hub,
                                  .access = world.staffAccess(),
                                  .scheduler = world.harness.scheduler(),
                                  .persistShopSettings = [](ShopSettings) { return Future<bool>::value(true); }}));
      world.harness.settle();
      world.harness.savePng(shotName(owner ? "points_rule" : "points_rule_viewer", size));
    }
  }
}

// The join QR, the card print choice and the card PDF as pdftoppm draws it.
TEST(MembersScreensTest, JoinQrCardChoiceAndCardPdf) {
  for (const QSize size : {QSize(390, 844), QSize(1280, 720)}) {
    MembersPageWorld world(size);
    seedMembers(world);
    RecordingPdfPrintDialog dialog;
    MemberPagesServices services = world.services();
    // The real card PDF code runs here, but with a link that is ready at once and a dialog that
    // records the request, so the PDF can be read back below.
    services.previewCardPdf = [&](std::vector<Member> members, const ShopSettings& settings) {
      return MemberCardPdf::previewPrint(
          std::move(members), settings,
          [](const Member& m) { return Future<std::string>::value("https://tamberlo.test/p/" + m.id); }, dialog);
    };
    // Mounted by hand because openMembers() would use services without this preview. The result is
    // stored in world.page so that the page can be called below.
    world.page = world.harness.mount(new AdminMembersPage(services));
    world.harness.settle();
    world.tap("members_join_qr");
    world.harness.savePng(shotName("member_join_qr", size));
    // The QR view is closed by the text on its button before the card choice is opened, to keep it
    // out of the next picture.
    for (QPushButton* button : world.harness.window().findChildren<QPushButton*>()) {
      if (button->isVisible() && button->text() == "ปิด") world.harness.click(button);
    }
    world.harness.settle();
    world.page->printMemberCard(world.held("m_a"));
    world.harness.settle();
    world.harness.savePng(shotName("member_card_choice", size));
    world.tap("member_card_pdf");
    world.harness.advance(std::chrono::seconds(1));
    // Stops the test unless one print was asked for, which also guards the requests[0] below.
    ASSERT_EQ(dialog.requests.size(), 1u);
    saveReviewShot(pdfPage(dialog.requests[0].pdf, 1, 150), shotName("member_card_pdf", size) + ".png");
  }
}

}  // namespace
}  // namespace tamberlo::testing

/*
 * Checks how the points rule page turns the stored pointsPerBaht into the baht per point that a
 * user edits, and back. The fixture writes a rule, a role and rights into the hub, mounts the page
 * and records what it tries to persist. A successful save is fed back into the hub, and a refused
 * one leaves the hub as it was. The tests then cover the preview, the checks on saving and what a
 * viewer may do.
 */
#include "features/admin/members/settings_points_page.hpp"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "tests/features/admin/members_page_world.hpp"
#include "ui/text/elided_label.hpp"

namespace tamberlo::testing {
namespace {

// The size is a parameter with a default, so a derived fixture could choose another one while the
// tests here run at 1280x720.
class SettingsPointsPageTest : public ::testing::Test {
 protected:
  explicit SettingsPointsPageTest(QSize size = {1280, 720}) : world(size) {}

  // Sets the stored rule, the session, the rights and the owner flag before mounting, so the page
  // finds them in place when it is built. The page gets both rights even for a viewer, which
  // leaves ownership as the one difference.
  SettingsPointsPage* open(double stored, bool owner = true) {
    ShopSettings settings = world.hub.shopSettingsProvider.value();
    settings.pointsPerBaht = stored;
    world.hub.shopSettingsProvider.set(settings);
    if (!owner) {
      StoreSession manager = *world.hub.sessionProvider.value();
      manager.staffRole = StaffRole::admin;
      manager.staffId = "st_2";
      world.hub.sessionProvider.set(manager);
      world.harness.settle();
    }
    world.hub.staffPermissionsProvider().set({StaffPermission::members, StaffPermission::pointsSettings});
    world.hub.isShopOwnerProvider().set(owner);
    page = world.harness.mount(
        new SettingsPointsPage({.shared = world.hub,
                                .access = world.staffAccess(),
                                .scheduler = world.harness.scheduler(),
                                .persistShopSettings =
                                    [this](ShopSettings next) {
                                      // Noted before the answer is looked at, so a refused save is
                                      // counted in persisted as well. The hub's settings change
                                      // only when the answer is yes.
                                      persisted.push_back(next.pointsPerBaht);
                                      if (persistAnswer) world.hub.shopSettingsProvider.set(next);
                                      return Future<bool>::value(persistAnswer);
                                    },
                                .go = [this](const std::string& location) { went.push_back(location); },
                                .back = [] {}}));
    world.harness.settle();
    return page;
  }
  QString field() { return world.visible<QLineEdit>("points_baht_per_point")->text(); }
  // Gives an empty string when the line is not on screen, so a missing preview fails the
  // comparison and does not crash the test.
  QString preview(int i) {
    auto* label = world.visible<QLabel>(qPrintable(QString("points_preview_%1").arg(i)));
    return label ? label->text() : QString();
  }

  MembersPageWorld world;
  SettingsPointsPage* page = nullptr;
  std::vector<double> persisted;
  // Read at the moment of saving, so a test can switch it after open() to make the next save fail.
  bool persistAnswer = true;
  std::vector<std::string> went;
};

// The field shows the inverse of the stored number: 1 / 0.04 is 25, and 1 / 0.08 is 12.5, written
// with two decimals as 12.50. A stored 0 has no inverse and means the rule is off; the field then
// offers 25 but is disabled.
TEST_F(SettingsPointsPageTest, TheStoredRuleOpensAsBahtPerPoint) {
  const struct {
    double stored;
    bool on;
    const char* text;
  } cases[] = {{0.04, true, "25"}, {0.08, true, "12.50"}, {0, false, "25"}};
  for (const auto& c : cases) {
    // Each case opens the page in a world of its own, so a field filled for one rule cannot affect
    // the next.
    MembersPageWorld fresh;
    ShopSettings settings = fresh.hub.shopSettingsProvider.value();
    settings.pointsPerBaht = c.stored;
    fresh.hub.shopSettingsProvider.set(settings);
    fresh.hub.staffPermissionsProvider().set({StaffPermission::pointsSettings});
    fresh.hub.isShopOwnerProvider().set(true);
    fresh.harness.mount(
        new SettingsPointsPage({.shared = fresh.hub,
                                .access = fresh.staffAccess(),
                                .scheduler = fresh.harness.scheduler(),
                                .persistShopSettings = [](ShopSettings) { return Future<bool>::value(true); }}));
    fresh.harness.settle();
    EXPECT_EQ(fresh.visible<QCheckBox>("points_enabled")->isChecked(), c.on) << c.stored;
    auto* field = fresh.visible<QLineEdit>("points_baht_per_point");
    EXPECT_EQ(field->text(), c.text) << c.stored;
    EXPECT_EQ(field->isEnabled(), c.on);
  }
}

TEST_F(SettingsPointsPageTest, ThePreviewFloorsTheEarnedPoints) {
  // The three counts fit bills of 100, 250 and 1,000 baht: divided by 25 they give 4, 10 and 40
  // with nothing left over.
  open(0.04);
  EXPECT_EQ(preview(0), "ได้ 4 แต้ม");
  EXPECT_EQ(preview(1), "ได้ 10 แต้ม");
  EXPECT_EQ(preview(2), "ได้ 40 แต้ม");
  EXPECT_EQ(world.visible<QLabel>("points_preview_note")->text(), "เศษที่ยังไม่ครบ 25 บาทจะไม่ปัดขึ้น");
  // At 30 baht a point the same bills give 3.33, 8.33 and 33.33, and the fractions are dropped.
  world.type("points_baht_per_point", "30");
  EXPECT_EQ(preview(0), "ได้ 3 แต้ม");
  EXPECT_EQ(preview(1), "ได้ 8 แต้ม");
  EXPECT_EQ(preview(2), "ได้ 33 แต้ม");
  // A thousands comma is accepted on input and read as 1000.
  world.type("points_baht_per_point", "1,000");
  EXPECT_DOUBLE_EQ(page->bahtValue(), 1000);
  world.harness.savePng("points_rule_1280x720");
}

TEST_F(SettingsPointsPageTest, SavingStoresTheInverseOrZeroAndChecksTheField) {
  open(0.04);
  // 20 baht per point is stored as 1 / 20 = 0.05.
  world.type("points_baht_per_point", "20");
  world.tap("points_save_rule");
  ASSERT_EQ(persisted.size(), 1u);
  EXPECT_DOUBLE_EQ(persisted.back(), 0.05);
  EXPECT_EQ(world.noticeText(), "บันทึกแล้ว · ทุก 20 บาท ได้ 1 แต้ม");
  // An empty field is refused while the rule is on: the notice appears and persisted still has its
  // one entry.
  world.type("points_baht_per_point", "");
  world.tap("points_save_rule");
  EXPECT_EQ(world.noticeText(), "ใส่จำนวนบาทต่อ 1 แต้มให้ถูกต้อง");
  EXPECT_EQ(persisted.size(), 1u);
  // With the rule switched off, the field that was just refused no longer matters, and 0 is
  // stored.
  world.visible<QCheckBox>("points_enabled")->click();
  world.harness.settle();
  world.tap("points_save_rule");
  EXPECT_DOUBLE_EQ(persisted.back(), 0);
  EXPECT_EQ(world.noticeText(), "บันทึกแล้ว · ปิดสะสมแต้มอัตโนมัติ");
  // Switched on with an empty field: 25 comes back.
  world.type("points_baht_per_point", "");
  world.visible<QCheckBox>("points_enabled")->click();
  world.harness.settle();
  EXPECT_EQ(field(), "25");
  // The callback now answers false, so the page must report the failure in place of the saved
  // notice.
  persistAnswer = false;
  world.tap("points_save_rule");
  EXPECT_EQ(world.noticeText(), "บันทึกไม่สำเร็จ — ลองใหม่อีกครั้ง");
}

TEST_F(SettingsPointsPageTest, AViewerSeesTheStoredRuleAsItChanges) {
  open(0.04, false);
  EXPECT_TRUE(world.visible<QLabel>("points_owner_settings_notice"));
  // A viewer gets neither of the two save buttons, and the field can be read but not changed.
  EXPECT_FALSE(world.visible<QWidget>("points_save_rule"));
  EXPECT_FALSE(world.visible<QWidget>("points_app_bar_save"));
  EXPECT_TRUE(world.visible<QLineEdit>("points_baht_per_point")->isReadOnly());
  EXPECT_EQ(page->findChild<ElidedLabel*>()->text(), "กติกาแต้มของร้าน");
  // Another device saves a new rule; the hub's settings follow it.
  ShopSettings settings = world.hub.shopSettingsProvider.value();
  // 1 / 0.1 is 10, so the open page must move from 25 to 10 without being mounted again.
  settings.pointsPerBaht = 0.1;
  world.hub.shopSettingsProvider.set(settings);
  world.harness.settle();
  EXPECT_EQ(field(), "10");
  EXPECT_EQ(preview(0), "ได้ 10 แต้ม");
  // Called directly because a viewer has no button to press; the refusal therefore has to come
  // from save() itself.
  page->save();
  world.harness.settle();
  EXPECT_EQ(world.noticeText(), "เจ้าของร้านเท่านั้นที่ตั้งค่าแต้มได้");
  EXPECT_TRUE(persisted.empty());
  world.tap("points_members");
  EXPECT_EQ(went, std::vector<std::string>{"/admin/members"});
  world.harness.savePng("points_rule_viewer_1280x720");
}

TEST_F(SettingsPointsPageTest, AnOwnerWithoutTheRightIsRefusedWithTheRightsLabel) {
  open(0.04);
  // The right is withdrawn while the page is open and the owner flag stays true, so save() must
  // look at the rights as they are now, and ownership alone is not enough.
  world.hub.staffPermissionsProvider().set({StaffPermission::members});
  world.harness.settle();
  page->save();
  world.harness.settle();
  // Built from the permission's own label, so the check follows if that label is reworded.
  EXPECT_EQ(world.noticeText(), QString::fromUtf8("ไม่มีสิทธิ์") + label(StaffPermission::pointsSettings));
  EXPECT_TRUE(persisted.empty());
}

}  // namespace
}  // namespace tamberlo::testing

/*
 * Drives the coupon settings page through its widgets and checks the fields, the preview, the
 * notices and what the store holds afterwards. The fixture signs in and grants the coupon right;
 * open() must come first, because it mounts the page and waits for its load, and the other helpers
 * work on that page. Page and stored() share one store, so a test sees what a save left on the
 * device. The last test leaves the fixture aside: it saves a rule on the page, then completes a
 * sale on a till wired to the same store.
 */
#include "features/admin/promotions/settings_coupon_page.hpp"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/hub_page_parts.hpp"
#include "services/promo/receipt_coupon_store.hpp"
#include "tests/features/till/till_sale_world.hpp"
#include "tests/support/share_page_world.hpp"

namespace tamberlo::testing {
namespace {

class SettingsCouponPageTest : public ::testing::Test {
 protected:
  explicit SettingsCouponPageTest(QSize size = {1280, 720}) : world(size) {
    world.signIn();
    world.hub.staffPermissionsProvider().set({StaffPermission::receiptCoupons});
  }
  // Mounts the page and runs the world until its first load is over. Typing or saving before that
  // would race the stored settings being filled into the fields.
  SettingsCouponPage* open() {
    page = world.harness.mount(new SettingsCouponPage({.shared = world.hub,
                                                       .checks = settingChecksOver(world.hub),
                                                       .logger = world.hub.logger(),
                                                       .coupons = coupons,
                                                       .clock = clock,
                                                       .scheduler = world.harness.scheduler(),
                                                       .back = [] {}}));
    world.runUntil([&] { return !page->loading(); });
    return page;
  }
  QLineEdit* field(const char* name) { return world.visible<QLineEdit>(name); }
  void type(const char* name, const QString& text) {
    // Real key presses over a selected text replace the old value and pass through the field's
    // input filter. QLineEdit::setText would skip a validator, so the cases about refused
    // characters depend on typing.
    QLineEdit* f = field(name);
    f->selectAll();
    QTest::keyClicks(f, text);
    world.harness.settle();
  }
  // Qt ignores click() on a disabled button, so a tap on one shows up as a missing effect and not
  // as an error.
  void tap(QAbstractButton* button) {
    button->click();
    world.harness.settle();
  }
  QString preview() { return page->previewText(); }
  // The save finishes on the world's loop, so the notice and the stored rule are read after
  // saving() has dropped. A refused save ends the wait in the same way.
  void saveAndWait() {
    tap(page->findChild<QPushButton*>("coupon_save"));
    world.runUntil([&] { return !page->saving(); });
  }
  // Asks the store for the device's copy, not for what the page shows. The future is completed by
  // running the world, so get() comes after isDone().
  ReceiptCouponSettings stored() {
    auto loaded = coupons.loadSettingsLocal(SharePageWorld::kShop);
    world.runUntil([&] { return loaded.isDone(); });
    return loaded.get();
  }

  // Comes before coupons, which is built from this world's preferences and cloud; members are
  // initialised in the order they are declared.
  SharePageWorld world;
  // The last day of January makes the day arithmetic visible: 30 days later is 2 March, as
  // February 2025 has 28 days.
  FixedClock clock{DateTime::local(2025, 1, 31, 10, 0, 0)};
  ReceiptCouponStore coupons{world.cloud.a.preferences, world.cloud.a.cloud};
  SettingsCouponPage* page = nullptr;
};

TEST_F(SettingsCouponPageTest, AFreshShopOpensWithTheDefaultsSwitchedOff) {
  open();
  auto* on = page->findChild<QCheckBox*>("coupon_enabled");
  EXPECT_FALSE(on->isChecked());
  EXPECT_EQ(field("coupon_earn_min")->text(), "500");
  EXPECT_EQ(field("coupon_discount")->text(), "5");
  EXPECT_EQ(field("coupon_redeem_min")->text(), "500");
  EXPECT_EQ(field("coupon_valid_days")->text(), "30");
  // While the switch is off the discount field takes no input, which is why the tests that type
  // into the fields tick coupon_enabled first.
  EXPECT_FALSE(field("coupon_discount")->isEnabled());
  EXPECT_TRUE(page->findChild<QPushButton*>("coupon_audience_anyone")->isChecked());
  EXPECT_FALSE(page->findChild<QWidget*>("coupon_preview")->isVisible());
}

// Two stages are checked: what the filter lets into a field, and what draft() makes of the text
// left there. The filter may keep text that is no number, so draft() needs a fallback.
TEST_F(SettingsCouponPageTest, TheDraftReadsCommasDefaultsAndTheDaysCap) {
  open();
  tap(page->findChild<QCheckBox*>("coupon_enabled"));
  const struct {
    const char* field;
    const char* typed;
    const char* kept;  // what the filter leaves in the field
  } cases[] = {{"coupon_earn_min", "1,000", "1,000"},
               {"coupon_redeem_min", "1.2.3", "1.2.3"},
               {"coupon_discount", "-7.5", "7.5"},
               {"coupon_valid_days", "50.00", "5000"}};
  for (const auto& c : cases) {
    type(c.field, c.typed);
    EXPECT_EQ(field(c.field)->text(), c.kept) << c.field;
  }
  ReceiptCouponSettings draft = page->draft();
  // "1,000" is read without its comma. "1.2.3" stays in the field but is not a number, so the
  // minimum falls back to the default 500. The minus never gets in, which leaves 7.5.
  EXPECT_EQ(draft.earnMinSpend, 1000);
  EXPECT_EQ(draft.redeemMinSpend, 500);
  EXPECT_EQ(draft.discountAmount, 7.5);
  // The days field drops the dot, so "50.00" turns into 5000, and the draft cuts that to the cap
  // of 3650.
  EXPECT_EQ(draft.validDays, 3650);
  // An empty field means the default of 30 days, while a typed 0 is a value of its own.
  field("coupon_valid_days")->clear();
  EXPECT_EQ(page->draft().validDays, 30);
  type("coupon_valid_days", "0");
  // Zero days last until the end of the day of issue: from 10:00 on 31 January to 23:59:59 the
  // same day.
  EXPECT_EQ(ReceiptCouponSettings::expiryFor(clock.now(), page->draft().validDays),
            DateTime::local(2025, 1, 31, 23, 59, 59));
}

TEST_F(SettingsCouponPageTest, ThePreviewFollowsTheFieldsInTheBuddhistEra) {
  open();
  tap(page->findChild<QCheckBox*>("coupon_enabled"));
  // 31 January plus 30 days is 2 March, and the Buddhist year is 2025 + 543 = 2568. A whole amount
  // is written without decimals, as 5.
  EXPECT_EQ(preview(),
            "ซื้อครบ 500 บาท\n→ ได้คูปองลด 5 บาท\nใช้ได้เมื่อซื้อครบ 500 บาท\nหมดอายุ 02/03/2568\nทุกคน (สมาชิก + คนทั่วไป)");
  type("coupon_discount", "7.5");
  type("coupon_valid_days", "0");
  tap(page->findChild<QPushButton*>("coupon_audience_members"));
  // A fraction gets two decimals, so 7.5 reads 7.50. With 0 days the coupon ends on the clock's
  // own date, and the last line follows the audience button.
  EXPECT_EQ(preview(), "ซื้อครบ 500 บาท\n→ ได้คูปองลด 7.50 บาท\nใช้ได้เมื่อซื้อครบ 500 บาท\nหมดอายุ 31/01/2568\nเฉพาะสมาชิก");
}

TEST_F(SettingsCouponPageTest, AZeroDiscountIsRefusedOnlyWhileSwitchedOn) {
  open();
  tap(page->findChild<QCheckBox*>("coupon_enabled"));
  type("coupon_discount", "0.00");
  saveAndWait();
  EXPECT_EQ(world.noticeText(), "ใส่จำนวนส่วนลดคูปองให้มากกว่า 0");
  // The refused save wrote nothing: the shop still has the rule it began with, which is switched
  // off.
  EXPECT_FALSE(stored().enabled);
  // The second tap turns the switch off again. The same zero discount is then accepted and stored,
  // since a rule that is off issues no coupon.
  tap(page->findChild<QCheckBox*>("coupon_enabled"));
  saveAndWait();
  EXPECT_EQ(world.noticeText(), "บันทึกแล้ว · ปิดคูปองท้ายสลิป");
  EXPECT_EQ(stored().discountAmount, 0);
}

TEST_F(SettingsCouponPageTest, WithoutTheRightTheSaveIsRefused) {
  // Replaces the signed-in session before the page opens with a cashier who holds the promotions
  // right but not the one for receipt coupons.
  world.hub.sessionProvider.set(StoreSession{.storeId = SharePageWorld::kShop,
                                             .storeName = "ร้านป้าแดง",
                                             .staffId = "st_2",
                                             .staffName = "มด",
                                             .staffRole = StaffRole::cashier,
                                             .permissions = StaffPermissionSet{StaffPermission::promotions}});
  open();
  tap(page->findChild<QCheckBox*>("coupon_enabled"));
  type("coupon_discount", "9");
  saveAndWait();
  EXPECT_FALSE(world.noticeText().isEmpty());
  // The typed 9 and the ticked switch stayed on the page; the store still answers with the default
  // settings.
  EXPECT_EQ(stored(), ReceiptCouponSettings{});

  // A cashier with the right may change the rule.
  world.hub.sessionProvider.set(StoreSession{.storeId = SharePageWorld::kShop,
                                             .storeName = "ร้านป้าแดง",
                                             .staffId = "st_2",
                                             .staffName = "มด",
                                             .staffRole = StaffRole::cashier,
                                             .permissions = StaffPermissionSet{StaffPermission::receiptCoupons}});
  world.harness.settle();
  // The page is still the one opened without the right, with 9 in its field. Nothing is typed
  // again, so this shows that the right is checked at the save and that the refusal kept the
  // draft.
  saveAndWait();
  EXPECT_EQ(world.noticeText(), "บันทึกแล้ว · ซื้อครบ 500 ได้คูปองลด 9 บาท");
  EXPECT_EQ(stored().discountAmount, 9);
}

TEST_F(SettingsCouponPageTest, ALocalWriteFailureIsToldAndSavingEnds) {
  open();
  // Writes start to fail after the page has loaded, so the error can come from the save alone.
  world.cloud.a.preferences.failWrites(true);
  saveAndWait();
  EXPECT_EQ(world.noticeText(), "บันทึกไม่สำเร็จ — ลองใหม่");
  // A failed save has to end like any other. If saving() stayed true or the button stayed
  // disabled, the user could not try again.
  EXPECT_TRUE(page->findChild<QPushButton*>("coupon_save")->isEnabled());
  EXPECT_TRUE(world.logger.contains("save coupon settings: "));
}

// The till's sale completion reads the stored rule through the same store.
TEST(SettingsCouponSaleTest, ASaleAfterASaveIssuesTheCouponOfThePage) {
  TillSaleWorld till;
  // Built on the till's own preferences and cloud, so the rule the page saves is the one the sale
  // reads.
  ReceiptCouponStore coupons(till.world.a.preferences, till.world.a.cloud);
  TillSaleServices services = till.sales.access(till.world.a.scope);
  // Starting from the till's usual services, the two readers of the rule and the issuing of a
  // coupon are sent to this store. The closures hold coupons by reference, so it has to outlive
  // the sales made through them.
  services.couponSettingsLocal = [&](std::string shop) { return coupons.loadSettingsLocal(shop); };
  services.couponSettings = [&](std::string shop) { return coupons.loadSettings(shop); };
  services.issueCoupon = [&](DateTime at, std::optional<std::string> member, std::string receiptNo, std::string saleId,
                             ReceiptCouponSettings rule,
                             std::string shop) { return coupons.issue(at, member, receiptNo, saleId, rule, shop); };
  till.hub.useSaleServices(services);
  till.hub.staffPermissionsProvider().set({StaffPermission::receiptCoupons});

  WidgetHarness harness({1280, 720}, WindowMetrics{.size = QSizeF(1280, 720)});
  auto* page = harness.mount(new SettingsCouponPage({.shared = till.hub,
                                                     .checks = settingChecksOver(till.hub),
                                                     .logger = till.hub.logger(),
                                                     .coupons = coupons,
                                                     .clock = till.world.clock,
                                                     .scheduler = harness.scheduler(),
                                                     .back = [] {}}));
  // The till and the page's harness have separate clocks, so each round moves both by 5 ms. It
  // gives up after 2000 rounds, 10 simulated seconds, without failing; the checks that follow have
  // to notice an unfinished wait.
  const auto spin = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
      till.world.loop.advance(std::chrono::milliseconds(5));
      harness.advance(std::chrono::milliseconds(5));
    }
  };
  spin([&] { return !page->loading(); });
  page->findChild<QCheckBox*>("coupon_enabled")->click();
  const std::pair<const char*, const char*> typed[] = {{"coupon_earn_min", "200"},
                                                       {"coupon_discount", "12.5"},
                                                       {"coupon_redeem_min", "300"},
                                                       {"coupon_valid_days", "7"}};
  // These values need no filtering, so they are set directly; the save reads the fields as they
  // stand.
  for (const auto& [name, text] : typed) page->findChild<QLineEdit*>(name)->setText(text);
  harness.click(page->findChild<QPushButton*>("coupon_audience_members"));
  page->save();
  spin([&] { return !page->saving(); });

  // The rule was saved for members only, so the cart needs a member before the sale.
  till.cart().setMember({.id = "m_1", .name = "สมใจ", .phone = "0812345678"});
  // The payment of 275 is above the 200 needed to earn a coupon and below the 300 needed to use
  // one. The coupon is still issued, as the second minimum concerns a later purchase.
  auto sale = till.sell({till.cash(275)});
  spin([&] { return sale.isDone(); });
  ASSERT_FALSE(sale.hasError());
  auto issued = coupons.listIssued(TillCartWorld::kShop);
  spin([&] { return issued.isDone() && !issued.get().empty(); });
  ASSERT_EQ(issued.get().size(), 1u);
  const IssuedCoupon& coupon = issued.get().front();
  EXPECT_EQ(coupon.discountAmount, 12.5);
  EXPECT_EQ(coupon.redeemMinSpend, 300);
  EXPECT_EQ(coupon.audience, CouponAudience::membersOnly);
  // Counted from the coupon's own time of issue, because the clock moves on while spin() waits.
  EXPECT_EQ(coupon.expiresAt, ReceiptCouponSettings::expiryFor(coupon.issuedAt, 7));
  EXPECT_EQ(coupon.memberId, "m_1");
}

}  // namespace
}  // namespace tamberlo::testing

/*
 * Drives the shop location page as a mounted widget in a simulated world, covering the delivery
 * rate form, the saving of the device's current position and the rule that the page belongs to the
 * owner. A test first prepares the world (stored rates, permission, position, write faults), then
 * opens the page, types or clicks by object name, and runs the loop until savingRates() or
 * locating() turns false. After that it reads the notice, the stored rates and the persisted shop
 * settings. Rates and shop point share one stored record, so several tests check that saving one
 * half leaves the other as it was.
 */
#include "features/admin/settings/shop/settings_location_page.hpp"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

#include "tests/features/admin/shop_location_world.hpp"

namespace tamberlo::testing {
namespace {

using namespace std::chrono_literals;

// A point within the valid ranges with four decimals, so the status line, which prints six, must
// show it as 13.746500, 100.534800.
const GeoPoint kShopHere{13.7465, 100.5348};

class SettingsLocationPageTest : public ::testing::Test {
 protected:
  // The size goes straight to the world, which lets the screenshot fixture below reuse everything
  // here at another window size.
  explicit SettingsLocationPageTest(QSize size = {1280, 720}) : w(size) {}
  // Rates stored on this device before the page opens.
  void storeRates(DeliveryMapSettings rates) {
    // The save completes only as the loop runs, hence the runUntil before its result is read. The
    // ASSERT below leaves this helper and not the calling test, as gtest does in any void
    // function.
    auto saved = w.delivery.save(
        rates, [] { return true; }, std::string(SharePageWorld::kShop));
    w.share.runUntil([&] { return saved.isDone(); });
    ASSERT_FALSE(saved.hasError());
  }
  QString previewLine(int i) { return w.page->previewText().split('\n').value(i); }

  ShopLocationWorld w;
};

// With the default rates the fee is 20 + 3 × 10 = 50 baht for 3 km and 20 + 5 × 10 = 70 for 5 km,
// both above the minimum of 30.
TEST_F(SettingsLocationPageTest, TheLoadedRatesFillTheFieldsAndThePreviewFollowsTheTyping) {
  w.open();
  EXPECT_FALSE(w.page->loadingRates());
  EXPECT_EQ(w.visible<QLineEdit>("location_per_km")->text(), "10");
  EXPECT_EQ(w.page->previewText(),
            "3 กม.  →  50 บาท\n5 กม.  →  70 บาท\nค่าเริ่มต้น 20 + ระยะที่เกิน 0 กม. × 10 บาท · ขั้นต่ำ 30 บาท");

  // The typed pairs are applied in order, then two preview lines are compared. At 11.5 per km the
  // fee is 20 + 34.5 = 54.5, shown as 55, where rounding half to even would give 54. With 4 km
  // free, 3 km costs the base 20, which the minimum lifts to 30. A base of "1,000" reads as 1000
  // and gives 1030.
  const struct {
    const char* name;
    std::vector<std::pair<const char*, QString>> typed;
    QString threeKm;
    QString rule;
  } cases[] = {
      {"54.5 rounds away from zero",
       {{"location_per_km", "11.5"}},
       "3 กม.  →  55 บาท",
       "ค่าเริ่มต้น 20 + ระยะที่เกิน 0 กม. × 11.50 บาท · ขั้นต่ำ 30 บาท"},
      {"inside the free distance the minimum holds",
       {{"location_free_km", "4"}, {"location_min_fee", "30"}},
       "3 กม.  →  30 บาท",
       "ค่าเริ่มต้น 20 + ระยะที่เกิน 4 กม. × 10 บาท · ขั้นต่ำ 30 บาท"},
      {"a cleared field keeps the current rate",
       {{"location_per_km", ""}},
       "3 กม.  →  50 บาท",
       "ค่าเริ่มต้น 20 + ระยะที่เกิน 0 กม. × 10 บาท · ขั้นต่ำ 30 บาท"},
      {"no number keeps the current rate",
       {{"location_base_fee", ".."}},
       "3 กม.  →  50 บาท",
       "ค่าเริ่มต้น 20 + ระยะที่เกิน 0 กม. × 10 บาท · ขั้นต่ำ 30 บาท"},
      {"grouping is dropped",
       {{"location_base_fee", "1,000"}},
       "3 กม.  →  1030 บาท",
       "ค่าเริ่มต้น 1000 + ระยะที่เกิน 0 กม. × 10 บาท · ขั้นต่ำ 30 บาท"},
  };
  for (const auto& c : cases) {
    // Opening again for each case reloads the stored rates. Nothing is saved in this loop, so each
    // case starts from the defaults and not from the text of the one before.
    w.open();
    for (const auto& [field, text] : c.typed) w.type(field, text);
    EXPECT_EQ(previewLine(0), c.threeKm) << c.name;
    EXPECT_EQ(previewLine(2), c.rule) << c.name;
  }
}

// The save must merge three sources: the typed base fee, the loaded rate behind a cleared field,
// and the shop point that came with the loaded record and has no field in the form.
TEST_F(SettingsLocationPageTest, SavingRatesStoresTheDraftWithTheLoadedPointAndRewritesTheFields) {
  // Only the point and the per-km rate differ from the defaults, so 12 in the field proves that
  // the stored record was read.
  storeRates(DeliveryMapSettings{}.copyWith({.shopLat = 13.5, .shopLng = 100.25, .perKm = 12}));
  w.open();
  EXPECT_EQ(w.visible<QLineEdit>("location_per_km")->text(), "12");
  EXPECT_EQ(w.visible<QAbstractButton>("location_save_rates")->text(), "บันทึกเรตค่าส่ง");
  w.type("location_base_fee", "1,000");
  w.type("location_free_km", "");
  w.click("location_save_rates");
  // The flag tells when the save has ended; the settle after it lets the notice and the rewritten
  // fields appear before they are read.
  w.share.runUntil([&] { return !w.page->savingRates(); });
  w.settle();
  EXPECT_EQ(w.notice(), "บันทึกเรทค่าส่งแล้ว · กม.ละ 12 บาท · ซิงค์ไปทุกเครื่อง");
  EXPECT_EQ(w.visible<QLineEdit>("location_base_fee")->text(), "1000");
  EXPECT_EQ(w.visible<QLineEdit>("location_free_km")->text(), "0") << "the cleared field reads the current rate";
  const DeliveryMapSettings stored = w.storedRates();
  EXPECT_DOUBLE_EQ(stored.baseFee, 1000);
  EXPECT_DOUBLE_EQ(stored.freeKm, 0);
  EXPECT_DOUBLE_EQ(stored.perKm, 12);
  // An assertion and not an expectation, because the two lines below dereference the optional
  // coordinates.
  ASSERT_TRUE(stored.hasShopPin()) << "the shop settings hold no location: the loaded point stays";
  EXPECT_DOUBLE_EQ(*stored.shopLat, 13.5);
  EXPECT_DOUBLE_EQ(*stored.shopLng, 100.25);
}

TEST_F(SettingsLocationPageTest, ARefusedRatesSaveSaysSoAndKeepsTheCurrentRates) {
  w.open();
  w.type("location_per_km", "15");
  // The push to the shop's profile fails at first; by its retry the owner has gone.
  w.share.cloud.a.client.faults().failNext(3, "unavailable");
  // Called on the page directly so that the change of staff on the next line follows at once,
  // while the save is still under way.
  w.page->saveRates();
  w.signIn(StaffRole::admin, "st_2");
  w.share.runUntil([&] { return !w.page->savingRates(); });
  w.settle();
  EXPECT_DOUBLE_EQ(w.page->currentRates().perKm, 10);
  // findChild also reaches hidden widgets. With an admin signed in the page shows the owner text
  // in place of the form, so a lookup by visibility would not find the field.
  EXPECT_EQ(w.page->findChild<QLineEdit*>("location_per_km")->text(), "15") << "the fields stay as they were";
  EXPECT_TRUE(w.share.logger.contains("save delivery rates failed: "));
  EXPECT_EQ(w.notice(), "บันทึกเรทค่าส่งไม่สำเร็จ — ลองใหม่");
}

TEST_F(SettingsLocationPageTest, ARatesWriteTheDeviceRefusesSaysSoAndKeepsTheForm) {
  w.open();
  w.type("location_per_km", "15");
  // Here the device's own preferences refuse the write while the owner stays signed in, so the
  // form is still visible afterwards, unlike in the test above.
  w.share.cloud.a.preferences.failWrites(true);
  w.click("location_save_rates");
  w.share.runUntil([&] { return !w.page->savingRates(); });
  w.settle();
  w.share.cloud.a.preferences.failWrites(false);
  EXPECT_EQ(w.notice(), "บันทึกเรทค่าส่งไม่สำเร็จ — ลองใหม่");
  EXPECT_DOUBLE_EQ(w.page->currentRates().perKm, 10);
  EXPECT_EQ(w.visible<QLineEdit>("location_per_km")->text(), "15") << "the form keeps what was typed";
  // The key is absent altogether: the form was opened on defaults and the one write was refused,
  // so no partial record may remain.
  EXPECT_FALSE(w.share.cloud.a.preferences.containsKey(DeliverySettingsStore::key(SharePageWorld::kShop)));
}

// The current position, from each answer of the device.
TEST_F(SettingsLocationPageTest, SavingTheCurrentPositionGivesEachOutcomeItsNotice) {
  // A row sets up the device and names the outcome. With neither a fix nor a failure the position
  // request stays open, which is what the 15 s row needs. An empty notice means that no new notice
  // may appear, and requests counts how often the permission was asked for.
  const struct {
    const char* name;
    bool enabled;
    LocationPermission permission;
    LocationPermission afterRequest;
    std::optional<DevicePosition> fix;
    std::optional<std::string> failure;
    std::chrono::milliseconds wait;
    int requests;
    QString notice;
    bool stored;
  } cases[] = {
      {"off", false, LocationPermission::granted, LocationPermission::granted, std::nullopt, std::nullopt, 0ms, 0,
       "เปิดตำแหน่ง (GPS) ของเครื่องก่อน", false},
      {"denied, asked once", true, LocationPermission::denied, LocationPermission::denied, std::nullopt, std::nullopt,
       0ms, 1, "ไม่ได้รับอนุญาตใช้ตำแหน่ง — อนุญาตแล้วลองใหม่", false},
      {"denied forever, not asked", true, LocationPermission::deniedForever, LocationPermission::granted, std::nullopt,
       std::nullopt, 0ms, 0, "ไม่ได้รับอนุญาตใช้ตำแหน่ง — อนุญาตแล้วลองใหม่", false},
      {"no fix within 15 s", true, LocationPermission::granted, LocationPermission::granted, std::nullopt, std::nullopt,
       15000ms, 0, "หาตำแหน่งนานเกินไป — ลองใหม่อีกครั้ง", false},
      {"the fix fails", true, LocationPermission::granted, LocationPermission::granted, std::nullopt,
       std::string("no source"), 0ms, 0, "หาตำแหน่งไม่สำเร็จ — อนุญาต GPS แล้วลองใหม่", false},
      {"granted once asked", true, LocationPermission::denied, LocationPermission::granted,
       DevicePosition{kShopHere.lat, kShopHere.lng}, std::nullopt, 0ms, 1, "บันทึกตำแหน่งร้านในตั้งค่าแล้ว", true},
      {"latitude 91 is dropped", true, LocationPermission::granted, LocationPermission::granted,
       DevicePosition{91, 100}, std::nullopt, 0ms, 0, "", false},
  };
  for (const auto& c : cases) {
    w.location.enabled = c.enabled;
    w.location.permission = c.permission;
    w.location.afterRequest = c.afterRequest;
    w.location.fix = c.fix;
    w.location.failure = c.failure;
    // The world lives through all rows, so the request counter and the persisted list must be
    // emptied or a row would count the results of earlier ones.
    w.location.requests = 0;
    w.persisted.clear();
    w.open();
    // An earlier row's notice may still be readable, so its text alone cannot show that this row
    // was silent. An unchanged serial does.
    const int before = w.share.harness.notices().serial();
    w.share.harness.click(w.visible("shop_location_save_here"));
    if (c.wait > 0ms) {
      EXPECT_TRUE(w.page->locating()) << c.name;
      EXPECT_EQ(w.text("shop_location_save_here"), "กำลังหาตำแหน่ง…") << c.name;
      // Checks the limit from both sides: after 14,999 ms the page still waits, and the last
      // millisecond brings it to 15,000.
      w.share.harness.advance(c.wait - 1ms);
      EXPECT_TRUE(w.page->locating()) << c.name;
      w.share.harness.advance(1ms);
    }
    w.share.runUntil([&] { return !w.page->locating(); });
    w.settle();
    EXPECT_EQ(w.location.requests, c.requests) << c.name;
    EXPECT_EQ(w.share.harness.notices().serial() == before ? QString() : w.notice(), c.notice) << c.name;
    EXPECT_EQ(w.persisted.size(), c.stored ? 1u : 0u) << c.name;
    EXPECT_EQ(w.text("shop_location_save_here"), "บันทึกตำแหน่งปัจจุบัน") << c.name;
  }
  EXPECT_TRUE(w.share.logger.contains("shop location save failed: "));
  // The stored point comes from the "granted once asked" row. The row after it, with latitude 91,
  // stored nothing, so the status must still show the earlier point.
  EXPECT_EQ(w.text("location_status_title"), "บันทึกตำแหน่งร้านแล้ว");
  EXPECT_EQ(w.text("location_status_detail"), "13.746500, 100.534800");
}

// The point and the rates are written as one record, so a location save has to take the rates in
// force (10) and leave the typed 99 alone until the owner saves it.
TEST_F(SettingsLocationPageTest, ALocationIsStoredWithTheCurrentRatesNotTheTypedOnes) {
  w.location.fix = DevicePosition{kShopHere.lat, kShopHere.lng};
  w.open();
  w.type("location_per_km", "99");
  w.click("shop_location_save_here");
  w.share.runUntil([&] { return !w.page->locating(); });
  ASSERT_EQ(w.persisted.size(), 1u);
  EXPECT_DOUBLE_EQ(*w.persisted.back().shopLat, kShopHere.lat);
  EXPECT_DOUBLE_EQ(*w.persisted.back().shopLng, kShopHere.lng);
  const DeliveryMapSettings stored = w.storedRates();
  EXPECT_DOUBLE_EQ(stored.perKm, 10);
  EXPECT_DOUBLE_EQ(*stored.shopLat, kShopHere.lat);
  EXPECT_EQ(w.visible<QLineEdit>("location_per_km")->text(), "99") << "the unsaved edit stays in its field";

  // A refused profile save stores no rates.
  w.persistAnswer = false;
  // A second point that differs from the first, so finding the old latitude in the stored rates
  // proves that the refused save stopped before they were written.
  w.location.fix = DevicePosition{14, 101};
  w.click("shop_location_save_here");
  w.share.runUntil([&] { return !w.page->locating(); });
  EXPECT_EQ(w.notice(), "บันทึกตำแหน่งไม่สำเร็จ — ลองใหม่อีกครั้ง");
  EXPECT_DOUBLE_EQ(*w.storedRates().shopLat, kShopHere.lat);
}

TEST_F(SettingsLocationPageTest, AChangeOfStaffDuringTheWaitStoresNothing) {
  w.open();
  w.click("shop_location_save_here");
  // No fix was prepared, so the request is parked in the waiting list and the test can answer it
  // by hand after the change of staff.
  ASSERT_EQ(w.location.waiting.size(), 1u);
  // The new staff member is an owner too. The late position is therefore dropped because the
  // person differs, not because the role is too low.
  w.signIn(StaffRole::owner, "st_9");
  w.location.waiting.back().setValue(DevicePosition{kShopHere.lat, kShopHere.lng});
  w.share.runUntil([&] { return !w.page->locating(); });
  EXPECT_TRUE(w.persisted.empty());
  EXPECT_TRUE(w.visible("location_owner_settings_notice")) << "the page was opened by another staff member";
}

TEST_F(SettingsLocationPageTest, StaffOtherThanTheOwnerSeeOnlyTheOwnerText) {
  for (const StaffRole role : {StaffRole::admin, StaffRole::cashier}) {
    w.signIn(role, "st_2");
    w.open();
    EXPECT_TRUE(w.visible("location_owner_settings_notice"));
    EXPECT_EQ(w.text("location_owner_settings_notice"), "เจ้าของร้านเท่านั้นที่ตั้งค่าตำแหน่งร้านและเรทค่าส่งได้");
    EXPECT_FALSE(w.visible("shop_location_open_map"));
    // The loading flag starts true and is cleared by a finished load, so its staying true shows
    // that no load was run for these roles.
    EXPECT_TRUE(w.page->loadingRates()) << "nothing is loaded";
  }
}

// The base already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SettingsLocationPageScreens : public SettingsLocationPageTest, public ::testing::WithParamInterface<QSize> {
 protected:
  SettingsLocationPageScreens() : SettingsLocationPageTest(GetParam()) {}
};

TEST_P(SettingsLocationPageScreens, Renders) {
  // The point is stored before the page opens, so the picture shows a located shop.
  w.locateShop(kShopHere);
  w.open();
  const QString size = QString("%1x%2").arg(GetParam().width()).arg(GetParam().height());
  w.share.harness.savePng("shop_location_" + size);
  EXPECT_TRUE(w.visible("shop_location_open_map"));
  // The rate card's foot: the preview and the save.
  auto* scroll = w.page->findChild<QScrollArea*>();
  // The rate card ends below the first screenful, so a second picture is taken with the scroll bar
  // at its maximum.
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  w.share.harness.savePng("shop_location_end_" + size);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SettingsLocationPageScreens, ::testing::Values(QSize(390, 844), QSize(1280, 720)));

}  // namespace
}  // namespace tamberlo::testing

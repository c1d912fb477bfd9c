/*
 * Drives the shop location picker through a simulated world: a loopback tile server, a scripted
 * position device, and recorders for opened links, log lines and stored rates. A test sets the
 * world up first, opens the picker, acts through named widgets, then checks the picker's state
 * beside what was stored or shown. Tiles and answers arrive asynchronously, so checks that depend
 * on them follow a wait or a settle. The cases cover pinning and confirming, zoom limits, failing
 * tiles, device positions, a change of staff member, and rendering at two window sizes.
 */
#include "features/admin/settings/shop/shop_location_map_picker.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QWheelEvent>

#include "tests/features/admin/shop_location_world.hpp"

namespace tamberlo::testing {
namespace {

using namespace std::chrono_literals;

// Where the map opens, at zoom 6, while no shop point is stored.
const GeoPoint kBangkokCentre{13.7563, 100.5018};
const GeoPoint kStoredShop{13.7465, 100.5348};

// GoogleTest builds a new fixture for every test, so stored rates and recorded requests never
// carry over from one test to the next.
class ShopLocationMapPickerTest : public ::testing::Test {
 protected:
  explicit ShopLocationMapPickerTest(QSize size = {1280, 720}) : w(size) {}
  // Opens the page, then the picker, and waits for the map to be ready. A failed expectation
  // doesn't stop the test here, so the wait checks the pointer before using it.
  ShopLocationMapPicker* openPicker() {
    w.open();
    ShopLocationMapPicker* picker = w.openPicker();
    EXPECT_TRUE(picker);
    EXPECT_TRUE(w.waitFor([&] { return picker && picker->mapReady(); }));
    return picker;
  }
  // The position is in the map widget's own pixels, the same coordinates that pointAtScreen takes.
  void tapMap(ShopLocationMapPicker* picker, QPoint at) {
    QTest::mouseClick(picker->map(), Qt::LeftButton, {}, at);
    w.settle();
  }
  // The map's pixel at the centre of its top-left tile area.
  QColor mapPixel(ShopLocationMapPicker* picker, QPoint at) { return picker->map()->grab().toImage().pixelColor(at); }
  // Searches the whole window, not just the picker, so a duplicate box anywhere would be counted.
  // Hidden boxes are left out.
  int visibleErrorBoxes() {
    int shown = 0;
    for (QWidget* box : w.share.harness.window().findChildren<QWidget*>("shop_map_tile_error")) {
      if (box->isVisible()) ++shown;
    }
    return shown;
  }

  ShopLocationWorld w;
};

TEST_F(ShopLocationMapPickerTest, TilesDrawAndATapOrTheCentrePinsAndTheConfirmStoresThePoint) {
  ShopLocationMapPicker* picker = openPicker();
  SlippyMap* map = picker->map();
  EXPECT_EQ(map->zoom(), 6);
  EXPECT_EQ(map->centre(), kBangkokCentre);
  EXPECT_EQ(w.text("shop_map_coordinates"), "ยังไม่ได้เลือกตำแหน่งร้าน");
  EXPECT_FALSE(w.visible<QPushButton>("shop_map_confirm")->isEnabled());
  ASSERT_TRUE(w.waitFor([&] { return mapPixel(picker, QPoint(20, 20)) == QColor(40, 160, 90); }))
      << "a tile from the loopback server";
  EXPECT_TRUE(w.tileServer.paths().front().starts_with("/6/"));

  // A third of the way in is well off the centre, so this pin can't be mistaken for the one the
  // centre button sets.
  const QPoint at(map->width() / 3, map->height() / 3);
  tapMap(picker, at);
  ASSERT_TRUE(picker->selected());
  const GeoPoint tapped = map->pointAtScreen(at);
  EXPECT_NEAR(picker->selected()->lat, tapped.lat, 1e-9);
  EXPECT_NEAR(picker->selected()->lng, tapped.lng, 1e-9);
  QLabel* pin = w.visible<QLabel>("shop_location_pin");
  ASSERT_TRUE(pin);
  EXPECT_EQ(pin->size(), QSize(44, 44));
  // Integer rounding needs the one pixel of slack: a 44 wide pin with its left edge at 100 ends at
  // 143, and its centre comes out as 121, not 122.
  EXPECT_LE(std::abs(pin->geometry().center().x() - at.x()), 1) << "the tip stands on the point";
  // QRect::bottom() is the last row inside the rectangle. A pin with top 196 and height 44 has
  // bottom 239, so adding 1 gives the edge at 240.
  EXPECT_LE(std::abs(pin->geometry().bottom() + 1 - at.y()), 1);
  EXPECT_TRUE(w.text("shop_map_coordinates").startsWith("หมุดร้าน: "));

  // Replaces the tapped point. The map hasn't moved, so its centre is still the starting point.
  w.click("shop_map_pin_center");
  EXPECT_EQ(*picker->selected(), map->centre());
  EXPECT_EQ(w.text("shop_map_coordinates"), "หมุดร้าน: 13.756300, 100.501800");
  w.click("shop_map_attribution");
  EXPECT_EQ(w.urls.opened, (std::vector<std::string>{"https://www.openstreetmap.org/copyright"}));

  w.click("shop_map_confirm");
  // The picker is gone once choosing ends, so the earlier picker and map pointers must not be used
  // after this.
  w.share.runUntil([&] { return !w.page->choosing(); });
  EXPECT_FALSE(w.picker());
  // One confirm makes one write. The assertion also protects the back() call below from an empty
  // list.
  ASSERT_EQ(w.persisted.size(), 1u);
  EXPECT_DOUBLE_EQ(*w.persisted.back().shopLat, kBangkokCentre.lat);
  EXPECT_DOUBLE_EQ(*w.storedRates().shopLng, kBangkokCentre.lng);
  EXPECT_EQ(w.notice(), "บันทึกตำแหน่งร้านในตั้งค่าแล้ว");

  // Opened again: on the stored point, close up, pinned.
  picker = w.openPicker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->map()->zoom(), 16);
  EXPECT_EQ(picker->map()->centre(), kBangkokCentre);
  EXPECT_EQ(*picker->selected(), kBangkokCentre);
}

TEST_F(ShopLocationMapPickerTest, TheZoomButtonsKeepWithinThreeAndNineteen) {
  // Must come before opening, because the stored point decides the starting zoom: 16 here instead
  // of 6.
  w.locateShop(kStoredShop);
  ShopLocationMapPicker* picker = openPicker();
  EXPECT_EQ(picker->map()->zoom(), 16);
  // Three clicks reach 19 from 16; the other three must change nothing.
  for (int i = 0; i < 6; ++i) w.click("shop_map_zoom_in");
  EXPECT_EQ(picker->map()->zoom(), 19);
  // Sixteen clicks reach 3 from 19, leaving four spare ones to push against the lower limit.
  for (int i = 0; i < 20; ++i) w.click("shop_map_zoom_out");
  EXPECT_EQ(picker->map()->zoom(), 3);
  // An angle delta of -120 is one wheel notch towards the user, which would zoom out.
  QWheelEvent wheel(QPointF(10, 10), picker->map()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(picker->map(), &wheel);
  EXPECT_EQ(picker->map()->zoom(), 3) << "the wheel keeps within too";
}

TEST_F(ShopLocationMapPickerTest, TwentyFailingTilesShowOneBoxAndTheRetryLoadsTheNewSource) {
  // Set before opening so that the very first tiles fail too.
  w.tileServer.missAll(true);
  ShopLocationMapPicker* picker = openPicker();
  ASSERT_TRUE(w.waitFor([&] { return picker->tileError(); }));
  // More tiles fail at other zooms.
  for (int i = 0; i < 3 && w.tileServer.paths().size() < 20; ++i) {
    w.click("shop_map_zoom_in");
    const size_t asked = w.tileServer.paths().size();
    w.waitFor([&] { return w.tileServer.paths().size() > asked + 4; });
  }
  w.waitFor([&] { return w.tileServer.paths().size() >= 20; });
  EXPECT_GE(w.tileServer.paths().size(), 20u);
  EXPECT_EQ(visibleErrorBoxes(), 1);
  EXPECT_EQ(w.text("shop_map_tile_error"), "โหลดแผนที่ไม่สำเร็จ ตรวจอินเทอร์เน็ตแล้วลองใหม่");
  w.share.harness.savePng("shop_map_tile_error_1280x720");

  // A different colour from the first server's, so a matching pixel proves that the tile came from
  // the new source.
  LoopbackPngServer other(QColor(200, 60, 60));
  w.tiles = [&] { return MapTileSource{.http = &w.http, .base = other.base(), .userAgent = "tamberlo/test"}; };
  w.click("shop_map_retry");
  EXPECT_EQ(picker->tileGeneration(), 1);
  // The error clears on the click itself, before any new tile has been awaited.
  EXPECT_FALSE(picker->tileError());
  EXPECT_EQ(visibleErrorBoxes(), 0);
  ASSERT_TRUE(w.waitFor([&] { return mapPixel(picker, QPoint(20, 20)) == QColor(200, 60, 60); }));
  EXPECT_FALSE(picker->tileError());
}

// The picker's own position button, from each answer of the device.
TEST_F(ShopLocationMapPickerTest, TheCurrentPositionSelectsAFixOrSaysWhyNot) {
  const struct {
    const char* name;
    bool enabled;
    LocationPermission permission;
    // What the device answers when asked for permission. The "denied forever" row would be granted
    // here yet expects a refusal.
    LocationPermission afterRequest;
    // Latitude 91 and longitude -181 lie just outside the valid ranges of 90 and 180 degrees, and
    // are dropped without a notice.
    std::optional<DevicePosition> fix;
    std::optional<std::string> failure;
    std::chrono::milliseconds wait;
    // Empty means that no new notice may appear.
    QString notice;
    bool selected;
  } cases[] = {
      {"off", false, LocationPermission::granted, LocationPermission::granted, std::nullopt, std::nullopt, 0ms,
       "เปิดตำแหน่ง (GPS) ของเครื่องก่อน หรือแตะเลือกบนแผนที่", false},
      {"denied", true, LocationPermission::denied, LocationPermission::deniedForever, std::nullopt, std::nullopt, 0ms,
       "ไม่ได้รับอนุญาตใช้ตำแหน่ง — แตะเลือกบนแผนที่ได้", false},
      {"denied forever", true, LocationPermission::deniedForever, LocationPermission::granted, std::nullopt,
       std::nullopt, 0ms, "ไม่ได้รับอนุญาตใช้ตำแหน่ง — แตะเลือกบนแผนที่ได้", false},
      {"15 s", true, LocationPermission::granted, LocationPermission::granted, std::nullopt, std::nullopt, 15000ms,
       "หาตำแหน่งนานเกินไป — แตะเลือกบนแผนที่ได้", false},
      {"fails", true, LocationPermission::granted, LocationPermission::granted, std::nullopt, std::string("gone"), 0ms,
       "หาตำแหน่งไม่สำเร็จ — แตะเลือกบนแผนที่ได้", false},
      {"latitude 91", true, LocationPermission::granted, LocationPermission::granted, DevicePosition{91, 100},
       std::nullopt, 0ms, "", false},
      {"longitude -181", true, LocationPermission::granted, LocationPermission::granted, DevicePosition{13, -181},
       std::nullopt, 0ms, "", false},
      {"a fix", true, LocationPermission::granted, LocationPermission::granted,
       DevicePosition{kStoredShop.lat, kStoredShop.lng}, std::nullopt, 0ms, "", true},
  };
  ShopLocationMapPicker* picker = openPicker();
  // One picker serves all rows and a selection would persist, so the row that selects has to stay
  // last.
  for (const auto& c : cases) {
    w.location.enabled = c.enabled;
    w.location.permission = c.permission;
    w.location.afterRequest = c.afterRequest;
    w.location.fix = c.fix;
    w.location.failure = c.failure;
    const int before = w.share.harness.notices().serial();
    w.share.harness.click(w.visible("shop_map_gps"));
    // The busy state has to be checked before the clock moves, since the 15 seconds end the
    // search.
    if (c.wait > 0ms) {
      EXPECT_TRUE(picker->locating()) << c.name;
      EXPECT_EQ(w.text("shop_map_gps"), "กำลังหาตำแหน่ง…") << c.name;
      EXPECT_FALSE(w.visible<QPushButton>("shop_map_gps")->isEnabled()) << c.name;
      w.share.harness.advance(c.wait);
    }
    w.settle();
    EXPECT_FALSE(picker->locating()) << c.name;
    // An old notice may still be readable from an earlier row, so the serial number tells whether
    // this row raised one.
    EXPECT_EQ(w.share.harness.notices().serial() == before ? QString() : w.notice(), c.notice) << c.name;
    EXPECT_EQ(picker->selected().has_value(), c.selected) << c.name;
  }
  EXPECT_EQ(*picker->selected(), kStoredShop);
  EXPECT_EQ(picker->map()->zoom(), 17);
  EXPECT_EQ(picker->map()->centre(), kStoredShop);
  EXPECT_TRUE(w.share.logger.contains("shop map GPS failed: "));
}

TEST_F(ShopLocationMapPickerTest, ASwitchToAnotherStaffMemberStoresNothing) {
  ShopLocationMapPicker* picker = openPicker();
  // Gives confirm a point to store, so that the refusals below can't come from an empty selection.
  w.click("shop_map_pin_center");
  ASSERT_TRUE(picker->selected());
  w.signIn(StaffRole::admin, "st_2");
  EXPECT_TRUE(w.visible("shop_map_owner_notice"));
  EXPECT_EQ(w.text("shop_map_owner_notice"), "เจ้าของร้านเท่านั้นที่เลือกตำแหน่งร้านได้");
  // Called directly rather than through the button, so the picker's own check is what refuses.
  picker->confirm();
  w.settle();
  EXPECT_EQ(w.notice(), "เจ้าของร้านเท่านั้นที่ตั้งค่าข้อมูลร้านและบัญชีได้");
  EXPECT_TRUE(w.picker()) << "still open";
  // Back to the owner's sign-in, but as another owner session: still refused.
  w.signIn(StaffRole::owner, "st_9");
  picker->confirm();
  w.settle();
  // Covers both confirms: neither the admin nor the second owner has written anything.
  EXPECT_TRUE(w.persisted.empty());
  EXPECT_FALSE(w.storedRates().hasShopPin());
}

class ShopLocationMapPickerScreens : public ShopLocationMapPickerTest, public ::testing::WithParamInterface<QSize> {
 protected:
  // GetParam() reads a static value that GoogleTest sets before building the fixture, so it can be
  // used while the bases are still being constructed.
  ShopLocationMapPickerScreens() : ShopLocationMapPickerTest(GetParam()) {}
};

TEST_P(ShopLocationMapPickerScreens, Renders) {
  w.locateShop(kStoredShop);
  ShopLocationMapPicker* picker = openPicker();
  // Waits for a drawn tile so that the saved picture shows the map and not an empty area.
  ASSERT_TRUE(w.waitFor([&] { return mapPixel(picker, QPoint(20, 20)) == QColor(40, 160, 90); }));
  w.settle();
  const QString size = QString("%1x%2").arg(GetParam().width()).arg(GetParam().height());
  w.share.harness.savePng("shop_map_picker_" + size);
  EXPECT_TRUE(w.visible("shop_location_pin"));
}

// One tall, narrow window and one wide one; the size becomes part of the picture's name, such as
// shop_map_picker_390x844.
INSTANTIATE_TEST_SUITE_P(Sizes, ShopLocationMapPickerScreens, ::testing::Values(QSize(390, 844), QSize(1280, 720)));

}  // namespace
}  // namespace tamberlo::testing

/*
 * Drives the delivery map sheet through the real till page, with settings, couriers, device
 * location and navigation answered by the fixture. A test sets those fields, opens the sheet from
 * the cart summary, taps the map or its buttons, and checks the labels, the notices and the values
 * saved to the hub. Map tiles are the exception: they travel over real loopback HTTP, so waiting
 * for them takes real time, while notices and timeouts run on the harness's virtual clock. The fee
 * arithmetic behind the sheet is checked on its own first.
 */
#include "features/till/tools/delivery_map_page.hpp"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <numbers>
#include <set>

#include "core/format/settings_number.hpp"
#include "platform/http/qt_http_client.hpp"
#include "services/hardware/device_location.hpp"
#include "services/settings/delivery_fee.hpp"
#include "tests/features/till/till_page_world.hpp"
#include "tests/support/loopback_png_server.hpp"
#include "ui/map/slippy_map.hpp"

namespace tamberlo::testing {
namespace {

using namespace std::chrono_literals;

const GeoPoint kShopPin{13.7465, 100.5348};

// A device location that answers as the test says.
struct FakeLocation : DeviceLocation {
  bool enabled = true;
  LocationPermission permission = LocationPermission::granted;
  // The answer to a request. It is not written back to `permission`, so a later check still gives
  // the old state unless the test changes it.
  LocationPermission afterRequest = LocationPermission::granted;
  int requests = 0;
  std::optional<DevicePosition> fix;  // none: the fix never comes
  // Holds the promises of unanswered fixes, so their futures stay pending and the page's own time
  // limit can be reached.
  std::vector<Promise<DevicePosition>> waiting;

  bool serviceEnabled() override { return enabled; }
  Future<LocationPermission> checkPermission() override { return Future<LocationPermission>::value(permission); }
  Future<LocationPermission> requestPermission() override {
    ++requests;
    return Future<LocationPermission>::value(afterRequest);
  }
  Future<DevicePosition> currentPosition() override {
    if (fix) return Future<DevicePosition>::value(*fix);
    waiting.emplace_back();
    return waiting.back().future();
  }
};

// Commission is 30 percent, so a fee of 70 baht yields 21.
DeliveryCourier courierOf(std::string id, std::string name, bool active = true) {
  DeliveryCourier courier;
  courier.id = std::move(id);
  courier.name = std::move(name);
  courier.commissionKind = CourierCommissionKind::percent;
  courier.commissionValue = 30;
  courier.active = active;
  return courier;
}

// The point `km` north of the shop: along a meridian the great-circle
// distance is the radius times the angle.
GeoPoint northOfShop(double km) { return {kShopPin.lat + km / 6371 * 180 / std::numbers::pi, kShopPin.lng}; }

class DeliveryMapPageTest : public ::testing::Test {
 protected:
  // The opener is installed here, before `open()` mounts the page. It calls `services()` anew at
  // each opening, so the sheet gets the services as the fixture then has them.
  DeliveryMapPageTest() {
    world.moreOpeners = [this](TillPageOpeners& o) {
      o.deliveryMap = [this](QWidget* context, double fee) { return openDeliveryMapSheet(context, services(), fee); };
    };
    world.hub.shopSettingsProvider.set(
        world.hub.shopSettingsProvider.value().copyWith({.shopLat = kShopPin.lat, .shopLng = kShopPin.lng}));
  }

  // The loaders read `rates` and `couriers` when the page asks for them, so a test fills those
  // fields before it opens the sheet.
  DeliveryMapServices services() {
    return {.shared = world.hub,
            .isShopOwner = world.hub.isShopOwnerProvider(),
            .logger = world.logger,
            .scheduler = world.harness.scheduler(),
            .tiles = http,
            .location = location,
            .loadSettings = [this](std::string) { return Future<DeliveryMapSettings>::value(rates); },
            .loadCouriers = [this](std::string) { return Future<std::vector<DeliveryCourier>>::value(couriers); },
            .go =
                [this](const std::string& l) {
                  went.push_back(l);
                  // Noted at the moment of navigation, since by the end of the test the sheet is
                  // gone either way and the order could no longer be told.
                  closedBeforeGoing = page() == nullptr || !page()->isVisible();
                },
            .tileBase = tiles.base(),
            .userAgent = "tamberlo/test"};
  }

  // The fee goes into the hub before the click, because the sheet is opened with the cart's
  // current fee. The page is mounted on the first call and reused after that, so a test can open
  // the sheet several times. A failed assertion here returns from this helper, not from the test.
  void open(double fee = 0) {
    world.hub.deliveryFeeProvider.set(fee);
    if (!world.page) world.mount();
    world.harness.click(find("cart_summary_delivery"));
    world.harness.settle();
    ASSERT_NE(page(), nullptr);
  }
  template <class W = QWidget>
  W* find(const char* name) {
    return world.harness.window().findChild<W*>(name);
  }
  DeliveryMapPage* page() { return find<DeliveryMapPage>("delivery_map_page"); }
  // Tries a label, then a button, then a line edit. The last lookup is dereferenced unchecked, so
  // the name must belong to one of the three.
  QString text(const char* name) {
    if (auto* label = find<QLabel>(name)) return label->text();
    if (auto* button = find<QAbstractButton>(name)) return button->text();
    return find<QLineEdit>(name)->text();
  }
  void click(const char* name) {
    world.harness.click(find(name));
    world.harness.settle();
  }
  void tapAt(const GeoPoint& point) {
    SlippyMap* map = page()->map();
    // The click lands on a whole pixel. At zoom 14 a pixel is about 9 m at this latitude, so
    // rounding can move the pin by some 5 m on each axis, and the distance is therefore compared
    // with a tolerance.
    QTest::mouseClick(map, Qt::LeftButton, {}, map->screenOf(point).toPoint());
    world.harness.settle();
  }
  // Tiles come over loopback, on real time.
  void waitForTiles(size_t count) {
    // Gives up after 500 rounds of at least 5 ms, about 2.5 s, without failing. The caller checks
    // what arrived.
    for (int i = 0; i < 500 && tiles.paths().size() < count; ++i) {
      world.harness.settle();
      QTest::qWait(5);
    }
  }

  TillPageWorld world{{1280, 900}};
  LoopbackPngServer tiles;
  QtHttpClient http;
  FakeLocation location;
  DeliveryMapSettings rates;
  std::vector<DeliveryCourier> couriers;
  std::vector<std::string> went;
  bool closedBeforeGoing = false;
};

TEST(DeliveryFeeTest, TheDefaultRatesAndTheSettingsNumberForm) {
  const DeliveryMapSettings rates;
  // The figures fit 20 baht plus 10 per km, rounded to a whole baht, with a floor of 30. So 3.25
  // km gives 52.5 and becomes 53, while 0.8 km gives 28 and is raised to 30.
  const std::pair<double, double> fees[] = {{0.8, 30}, {3.25, 53}, {5, 70}, {0, 30}};
  for (const auto& [km, fee] : fees) EXPECT_DOUBLE_EQ(delivery_fee::fromDistance(rates, km), fee) << km;
  // An unknown distance costs 0, unlike a distance of 0 km, which costs the minimum of 30.
  EXPECT_DOUBLE_EQ(delivery_fee::fromDistance(rates, std::nullopt), 0);
  const DeliveryMapSettings free = rates.copyWith({.freeKm = 2, .minFee = 0});
  // With 2 km free, 1.25 km is charged: 20 + 12.5 = 32.5, which becomes 33.
  EXPECT_DOUBLE_EQ(delivery_fee::fromDistance(free, 3.25), 33);
  EXPECT_EQ(formatSettingsNumber(35), "35");
  EXPECT_EQ(formatSettingsNumber(35.5), "35.50");
  EXPECT_EQ(formatSettingsNumber(12.345), "12.35");
  // Spaces around the number and the thousands comma are dropped, and an empty text reads as 0.
  EXPECT_DOUBLE_EQ(delivery_fee::typed(" 1,250 "), 1250);
  EXPECT_DOUBLE_EQ(delivery_fee::typed(""), 0);
}

TEST_F(DeliveryMapPageTest, OpensOnTheShopPinAskingItsTilesAndATapPinsTheHouse) {
  couriers = {courierOf("c_1", "สมศักดิ์")};
  open();
  SlippyMap* map = page()->map();
  EXPECT_EQ(map->zoom(), 14);
  EXPECT_EQ(map->centre(), kShopPin);
  // The tiles the formula puts in the map's view, each asked once.
  const QPointF topLeft = web_mercator::worldPixel(kShopPin, 14) - QPointF(map->width() / 2.0, map->height() / 2.0);
  std::set<std::string> wanted;
  for (int x = int(topLeft.x()) / 256; x <= int(topLeft.x() + map->width()) / 256; ++x) {
    for (int y = int(topLeft.y()) / 256; y <= int(topLeft.y() + map->height()) / 256; ++y) {
      wanted.insert("/14/" + std::to_string(x) + "/" + std::to_string(y) + ".png");
    }
  }
  // Checks the formula itself: the tile under the shop must be among those computed, or the
  // comparison below would prove little.
  EXPECT_TRUE(wanted.contains("/14/" + std::to_string(web_mercator::tileOf(kShopPin, 14).x()) + "/" +
                              std::to_string(web_mercator::tileOf(kShopPin, 14).y()) + ".png"));
  waitForTiles(wanted.size());
  EXPECT_EQ(std::set<std::string>(tiles.paths().begin(), tiles.paths().end()), wanted);
  // The set above hides repeats, so the plain count is what shows that no tile was asked twice.
  EXPECT_EQ(tiles.paths().size(), wanted.size());
  ASSERT_FALSE(tiles.requests().empty());
  EXPECT_TRUE(tiles.requests()[0].contains("User-Agent: tamberlo/test"));

  // A click pins the point under the cursor.
  const QPoint at = map->screenOf(kShopPin).toPoint() + QPoint(90, -60);
  // Read back from the whole pixel before the click, so rounding to pixels plays no part and the
  // tolerance can be as small as 1e-9.
  const GeoPoint expected = map->pointAtScreen(at);
  QTest::mouseClick(map, Qt::LeftButton, {}, at);
  world.harness.settle();
  ASSERT_TRUE(page()->customerPin().has_value());
  EXPECT_NEAR(page()->customerPin()->lat, expected.lat, 1e-9);
  EXPECT_NEAR(page()->customerPin()->lng, expected.lng, 1e-9);
  EXPECT_FALSE(page()->manual());

  tapAt(northOfShop(5));
  ASSERT_TRUE(page()->distanceKm().has_value());
  EXPECT_NEAR(*page()->distanceKm(), 5, 0.02);
  EXPECT_EQ(text("delivery_fee"), "70");
  // The distance is taken from the page and not written as 5.00, because the tapped pixel may lie
  // a few metres off.
  EXPECT_EQ(world.noticeText(), QString("บ้านลูกค้า · %1 กม. · ค่าส่ง 70 บาท").arg(*page()->distanceKm(), 0, 'f', 2));
  EXPECT_EQ(text("delivery_save"), "ใช้ค่าส่ง 70 บาท");
  // The only active courier is chosen.
  EXPECT_EQ(find<QComboBox>("delivery_courier")->currentText(), "สมศักดิ์ · 30%");
  // 30 percent of 70 baht is 21, the amount the save below also puts in the hub.
  EXPECT_EQ(text("delivery_courier_caption"), "คอมมิชชั่น 30% · ≈ 21 บาท");
  world.harness.savePng("delivery_map_1280x900");
  click("delivery_save");
  EXPECT_EQ(page(), nullptr);
  EXPECT_DOUBLE_EQ(world.hub.deliveryFeeProvider.value(), 70);
  EXPECT_EQ(world.hub.deliveryCourierIdProvider.value(), std::optional<std::string>("c_1"));
  EXPECT_DOUBLE_EQ(world.hub.deliveryCommissionProvider.value().value_or(0), 21);
}

TEST_F(DeliveryMapPageTest, TheCartsFeeOpensAsTypedAndAnEmptiedFieldIsNoDelivery) {
  couriers = {courierOf("c_1", "สมศักดิ์")};
  // The second round opens the sheet again on the same till page, so it also shows that the pin of
  // the first round is not carried over: the fee is once more the typed one.
  for (const auto& [fee, shown] : {std::pair{35.0, "35"}, std::pair{35.5, "35.50"}}) {
    open(fee);
    EXPECT_EQ(text("delivery_fee"), shown);
    EXPECT_TRUE(page()->manual());
    EXPECT_EQ(text("delivery_fee_caption"), "แก้เองแล้ว — กดรีเฟรชเพื่อคำนวณจากแผนที่ใหม่");
    // Pinning replaces the typed fee.
    tapAt(northOfShop(5));
    EXPECT_FALSE(page()->manual());
    EXPECT_EQ(text("delivery_fee"), "70");
    click("delivery_close");
    // Lets the notice from the pin run out before the next round.
    world.advance(4000);
  }
  open(35);
  find<QLineEdit>("delivery_fee")->clear();
  QTest::keyClick(find<QLineEdit>("delivery_fee"), Qt::Key_Backspace);
  click("delivery_save");
  EXPECT_EQ(page(), nullptr);
  // The empty field counts as a fee of 0, and with no delivery the courier is dropped too,
  // although one was on offer.
  EXPECT_DOUBLE_EQ(world.hub.deliveryFeeProvider.value(), 0);
  EXPECT_EQ(world.hub.deliveryCourierIdProvider.value(), std::nullopt);
}

TEST_F(DeliveryMapPageTest, SavingWithoutAPinAsksForOne) {
  open();
  click("delivery_save");
  // The fee is 0 and nothing is pinned, yet save does not close the sheet; it shows the notice
  // instead.
  EXPECT_NE(page(), nullptr);
  EXPECT_EQ(world.noticeText(), "ปักหมุดบ้านลูกค้าก่อน — แตะแผนที่หรือกดปักจุดส่ง");
  // Its notices last 3 s.
  world.advance(3100);
  EXPECT_TRUE(world.noticeText().isEmpty());
  click("delivery_recalc");
  click("delivery_pin_centre");
  ASSERT_TRUE(page()->customerPin().has_value());
  // The map has not moved since opening, so its centre is exactly the shop's pin and the points
  // can be compared without a tolerance. The distance is 0 km, hence the minimum fee of 30.
  EXPECT_EQ(*page()->customerPin(), kShopPin);
  EXPECT_EQ(text("delivery_fee"), "30");
}

TEST_F(DeliveryMapPageTest, WithoutAShopPinInTheProfileOnlyTheOwnerIsSentToTheSettings) {
  rates = rates.copyWith({.shopLat = 13.7, .shopLng = 100.5});  // the delivery settings' own pin does not count
  world.hub.shopSettingsProvider.set(world.hub.shopSettingsProvider.value().copyWith({.clearShopLocation = true}));
  open();
  EXPECT_TRUE(find("delivery_banner")->isVisible());
  EXPECT_EQ(text("delivery_subtitle"), "ยังไม่ได้ตั้งตำแหน่งร้าน / เรทค่าส่ง");
  EXPECT_FALSE(find("delivery_pin_centre")->isEnabled());
  EXPECT_FALSE(find("delivery_fee")->isEnabled());
  // Without a shop pin there is no distance to charge for, so a tap must leave the map unpinned.
  tapAt(kShopPin);
  EXPECT_FALSE(page()->customerPin().has_value());
  EXPECT_EQ(text("delivery_save"), "ไปตั้งค่าตำแหน่งร้าน");
  world.harness.savePng("delivery_map_no_shop_pin_owner");
  click("delivery_save");
  // Moves the virtual clock by 1 ms, so that work queued by the click can run before the checks.
  world.advance(1);
  EXPECT_EQ(page(), nullptr);
  EXPECT_EQ(went, std::vector<std::string>{"/admin/settings/location"});
  EXPECT_TRUE(closedBeforeGoing);

  // The same shop is now seen by a cashier, who may sell but does not own it. The shop pin is
  // still missing, so what changes is the wording and the save button.
  world.hub.sessionProvider.set(StoreSession{.storeId = TillPageWorld::kShop,
                                             .storeName = "ร้านป้าแดง",
                                             .staffId = "st_2",
                                             .staffName = "ส้ม",
                                             .staffRole = StaffRole::cashier,
                                             .permissions = StaffPermissionSet{StaffPermission::sell}});
  world.harness.settle();
  open(40);
  EXPECT_EQ(text("delivery_banner_text"), "ให้เจ้าของร้านตั้งค่าตำแหน่งร้านและเรทค่าส่งก่อน");
  EXPECT_EQ(text("delivery_save"), "รอเจ้าของร้านตั้งค่าตำแหน่ง");
  EXPECT_FALSE(find("delivery_save")->isEnabled());
  // Clearing must work even while save is disabled, or a cashier could not take the 40 baht off
  // the cart.
  click("delivery_clear");
  EXPECT_EQ(page(), nullptr);
  EXPECT_DOUBLE_EQ(world.hub.deliveryFeeProvider.value(), 0);
}

TEST_F(DeliveryMapPageTest, TheDevicePositionOnlyMovesTheMap) {
  open();
  struct Case {
    bool enabled;
    LocationPermission permission;
    const char* notice;
  };
  const Case refusals[] = {{false, LocationPermission::granted, "เปิดตำแหน่ง (GPS) ของเครื่องก่อน"},
                           {true, LocationPermission::denied, "ไม่ได้รับอนุญาตใช้ตำแหน่ง — อนุญาตแล้วลองใหม่"}};
  // The second case is denied at the check and again after the request, so it covers a refusal
  // that asking does not lift.
  location.afterRequest = LocationPermission::denied;
  for (const Case& c : refusals) {
    location.enabled = c.enabled;
    location.permission = c.permission;
    click("delivery_here");
    EXPECT_EQ(world.noticeText(), c.notice);
    EXPECT_TRUE(find("delivery_here")->isEnabled());
    world.advance(3100);
  }
  // One request for two refusals: with the location service off, the page stops before it asks for
  // permission.
  EXPECT_EQ(location.requests, 1);

  location.enabled = true;
  location.permission = LocationPermission::granted;
  click("delivery_here");
  EXPECT_FALSE(find("delivery_here")->isEnabled());
  // No fix is set, so the request hangs. 14.9 s shows no notice yet and 15.1 s shows it, which
  // places the limit between the two. The button stays disabled meanwhile and comes back
  // afterwards.
  world.advance(14'900);
  EXPECT_TRUE(world.noticeText().isEmpty());
  world.advance(200);
  EXPECT_EQ(world.noticeText(), "หาตำแหน่งนานเกินไป — ลองใหม่อีกครั้ง");
  EXPECT_TRUE(find("delivery_here")->isEnabled());
  world.advance(3100);

  location.fix = DevicePosition{13.80, 100.55};
  click("delivery_here");
  EXPECT_EQ(page()->map()->zoom(), 17);
  EXPECT_EQ(page()->map()->centre(), (GeoPoint{13.80, 100.55}));
  // The device is where the till stands, not where the customer lives, so its position must not
  // become the pin.
  EXPECT_FALSE(page()->customerPin().has_value());
  EXPECT_EQ(world.noticeText(), "เลื่อนไปตำแหน่งปัจจุบันแล้ว — แตะบ้านลูกค้าเพื่อคิดค่าส่ง");
}

TEST_F(DeliveryMapPageTest, BothPinsAndTheLineAtPhoneAndDesktopSizes) {
  couriers = {courierOf("c_1", "สมศักดิ์"), courierOf("c_2", "วิชัย")};
  // Mounted here because this test opens the sheet directly and not through `open()`.
  world.mount();
  for (const QSize size : {QSize(390, 844), QSize(1920, 1080)}) {
    world.harness.resize(size);
    world.harness.settle();
    // As the cart panel's delivery row does; a phone shows the cart on its own tab.
    Future<std::optional<DeliveryQuote>> shown = openDeliveryMapSheet(world.page, services(), 0);
    world.harness.settle();
    tapAt(northOfShop(1.2));
    // 0.005 degrees is about 0.56 km, roughly halfway to the house 1.2 km away, so both pins and
    // the line fit the picture.
    page()->map()->moveCamera({kShopPin.lat + 0.005, kShopPin.lng}, 14);
    // Waits for four tiles beyond those already asked. If the move needs fewer, the wait runs out
    // and the test goes on.
    waitForTiles(tiles.paths().size() + 4);
    // A request seen by the server is not yet a tile on the screen, so 20 more rounds give the
    // answers time to be drawn.
    for (int i = 0; i < 20; ++i) {
      world.harness.settle();
      QTest::qWait(5);
    }
    world.harness.savePng(QString("delivery_map_%1x%2").arg(size.width()).arg(size.height()));
    click("delivery_close");
    world.advance(4000);
  }
}

}  // namespace
}  // namespace tamberlo::testing

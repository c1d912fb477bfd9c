/*
 * Exercises the composition that builds the till's services and connects them to the session and
 * the shop settings. Tests set sessionProvider or shopSettingsProvider, then look at what the
 * dependent services report, at once or after the manual loop has run. Comparing addresses shows
 * which services live for the whole run, and comparing shop ids shows which are reopened per
 * session. TillProvidersTest builds the hub without a store cloud, while TillPromotionsTest builds
 * it over a cloud shared with a second device. Printing tests use real local sockets, so they turn
 * Qt's event loop together with the manual one.
 */
#include "app/shop_services_composition.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <nlohmann/json.hpp>

#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "tests/services/print/label_pdf.hpp"
#include "tests/support/fake_clip_players.hpp"
#include "tests/support/fake_speech_engine.hpp"
#include "tests/support/loopback_slip_printer.hpp"
#include "tests/support/open_fence.hpp"
#include "tests/support/store_world.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

constexpr const char* kProvidersShop = "0812223333";
constexpr const char* kProvidersOtherShop = "0899999999";

// Shop and staff names are fixed because the tests vary only shop id, staff id and role.
StoreSession sessionOf(std::string storeId, std::string staffId, StaffRole role) {
  return StoreSession{.storeId = std::move(storeId),
                      .storeName = "ร้าน",
                      .staffId = std::move(staffId),
                      .staffName = "คน",
                      .staffRole = role};
}

// One till with in-memory preferences, a manual loop and a fixed clock. Queued work runs only when
// a test turns the loop, which lets tests look at the state before and after a load.
class TillProvidersTest : public ::testing::Test {
 protected:
  MemoryPreferences prefs;
  testing::OpenFence open;
  // An alias into open, so it must be declared after it; the hub below is given this same fence.
  AccountDeletionLocalFence& fence = open.fence;
  ManualScheduler loop;
  FixedClock clock{DateTime::utc(2026, 1, 1, 3, 0, 0)};
  MemoryLogger logger;
  // The per-shop entry stores reach this cloud.
  testing::StoreWorld world;
  // Declared last because it is built from the members above; it is also destroyed first, while
  // they still exist. A test that needs the store cloud attaches it itself.
  ShopServicesComposition hub{prefs, fence, loop, clock, logger};
};

TEST_F(TillProvidersTest, RightsFollowTheSessionAndTheRoster) {
  auto& permissions = hub.staffPermissionsProvider();
  auto& owner = hub.isShopOwnerProvider();
  int permissionChanges = 0;
  auto sub = permissions.listen([&](const StaffPermissionSet&) { ++permissionChanges; });
  EXPECT_TRUE(permissions.value().empty());

  hub.sessionProvider.set(sessionOf(kProvidersShop, "st_1", StaffRole::owner));
  // No roster has been loaded at this point, so the rights come from the role in the session
  // alone.
  EXPECT_EQ(permissions.value(), allStaffPermissions());
  EXPECT_TRUE(owner.value());

  hub.sessionProvider.set(sessionOf(kProvidersShop, "st_2", StaffRole::cashier));
  EXPECT_EQ(permissions.value(), defaultStaffPermissions(StaffRole::cashier));
  EXPECT_FALSE(owner.value());

  hub.sessionProvider.set(std::nullopt);
  EXPECT_TRUE(permissions.value().empty());
  // Three session changes give exactly three notifications, so starting to listen does not itself
  // count as one.
  EXPECT_EQ(permissionChanges, 3);
}

TEST_F(TillProvidersTest, RightsAreRecomputedWhenTheRosterArrives) {
  // The roster entry has the same id as the session below but a lower role and a single
  // permission, so the test can tell which of the two sources is in force.
  ShopStaff cashier;
  cashier.id = "st_1";
  cashier.storeId = kProvidersShop;
  cashier.name = "แก้ว";
  cashier.role = StaffRole::cashier;
  cashier.permissions = StaffPermissionSet{StaffPermission::sell};
  // Stored before the hub's providers are first read, because the roster is loaded from these
  // preferences.
  prefs.setString(pref_keys::kStaff, nlohmann::ordered_json::array({cashier.toJson()}).dump());

  hub.sessionProvider.set(sessionOf(kProvidersShop, "st_1", StaffRole::owner));
  auto& permissions = hub.staffPermissionsProvider();
  EXPECT_EQ(permissions.value(), allStaffPermissions()) << "before the roster is loaded the session counts";

  // The roster load is queued on the loop. Once it has run, the stored entry outranks the session:
  // all permissions shrink to sell, and the owner flag goes too.
  loop.runUntilIdle();
  EXPECT_EQ(permissions.value(), StaffPermissionSet{StaffPermission::sell});
  EXPECT_FALSE(hub.isShopOwnerProvider().value());
}

TEST_F(TillProvidersTest, PerShopStoresAreReopenedForEachSessionAndTheOthersKept) {
  // Attached before the first store is read, so the stores opened below have a cloud to work with.
  hub.attachStoreCloud(world.a.cloud, world.a.listSync, [] { return nullptr; });
  EXPECT_EQ(hub.purchaseTaxStoreProvider().storeId(), "") << "no session: the empty shop id";
  // Addresses are kept to compare identity later: the same pointer after two session changes means
  // the object was not rebuilt.
  auto* staff = &hub.staffStoreProvider();
  auto* queue = &hub.saleQueueProvider();
  auto* index = &hub.catalog.catalogIndexProvider();

  hub.sessionProvider.set(sessionOf(kProvidersShop, "st_1", StaffRole::owner));
  // Asks the provider again each time, since a reference kept from an earlier session would belong
  // to the store of the earlier shop.
  EXPECT_EQ(hub.purchaseTaxStoreProvider().storeId(), kProvidersShop);

  hub.sessionProvider.set(sessionOf(kProvidersOtherShop, "st_1", StaffRole::owner));
  EXPECT_EQ(hub.purchaseTaxStoreProvider().storeId(), kProvidersOtherShop);

  EXPECT_EQ(&hub.staffStoreProvider(), staff);
  EXPECT_EQ(&hub.saleQueueProvider(), queue);
  EXPECT_EQ(&hub.catalog.catalogIndexProvider(), index);
  loop.runUntilIdle();
  EXPECT_TRUE(queue->isHydrated()) << "the queue starts loading when first read";
}

TEST_F(TillProvidersTest, DisplayGoesIdleWhenTheSignedInShopChanges) {
  auto& bridge = hub.customerDisplayBridgeProvider();
  std::vector<CustomerDisplayMode> shown;
  auto sub = bridge.snapshots().listen([&](const CustomerDisplaySnapshot& s) { shown.push_back(s.mode); });
  bridge.pushLean(CustomerDisplaySnapshot{.mode = CustomerDisplayMode::cart, .totalHint = 40});

  hub.sessionProvider.set(sessionOf(kProvidersShop, "st_1", StaffRole::owner));
  hub.sessionProvider.set(sessionOf(kProvidersShop, "st_2", StaffRole::cashier));  // same shop: nothing
  hub.sessionProvider.set(std::nullopt);
  // Signing in and signing out each change the shop id and send one idle snapshot; the change of
  // staff within the same shop sends none. With the cart pushed at the start that makes three.
  EXPECT_EQ(shown, (std::vector<CustomerDisplayMode>{CustomerDisplayMode::cart, CustomerDisplayMode::idle,
                                                     CustomerDisplayMode::idle}));
  EXPECT_EQ(bridge.current(), CustomerDisplaySnapshot{});

  // The snapshot is saved through the loop, so the stored copy is checked only after it has run.
  loop.runUntilIdle();
  auto stored = prefs.getString(pref_keys::kCustomerDisplay);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(nlohmann::ordered_json::parse(*stored)["mode"], "idle");
}

TEST_F(TillProvidersTest, DisplayIsRebrandedOnlyWhenTheShopsNameLogoOrIdChange) {
  auto& bridge = hub.customerDisplayBridgeProvider();
  // Pushed before the listener is attached, so the list starts empty and holds only what the
  // settings changes cause.
  bridge.pushLean(CustomerDisplaySnapshot{.mode = CustomerDisplayMode::cart, .totalHint = 40});
  std::vector<CustomerDisplaySnapshot> shown;
  auto sub = bridge.snapshots().listen([&](const CustomerDisplaySnapshot& s) { shown.push_back(s); });

  // A copy that is edited and set again step by step, so each set differs from the previous one in
  // a single field.
  auto settings = hub.shopSettingsProvider.value();
  settings.receiptFooter = "แล้วพบกันใหม่";
  hub.shopSettingsProvider.set(settings);
  EXPECT_TRUE(shown.empty()) << "the footer is not on the display";

  settings.shopName = "ร้านป้าแดง";
  hub.shopSettingsProvider.set(settings);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].mode, CustomerDisplayMode::cart) << "the same shop keeps what is shown";
  EXPECT_DOUBLE_EQ(shown[0].totalHint, 40);
  EXPECT_EQ(shown[0].shopName, std::optional<std::string>("ร้านป้าแดง"));
  EXPECT_EQ(shown[0].shopLogoB64, std::optional<std::string>(""));

  settings.logoBytes = ShopSettings::Bytes{'P', 'N', 'G'};
  hub.shopSettingsProvider.set(settings);
  ASSERT_EQ(shown.size(), 2u);
  // The three bytes 50 4E 47 become UE5H in Base64, which is how the snapshot carries the logo.
  EXPECT_EQ(shown[1].shopLogoB64, std::optional<std::string>("UE5H"));

  // A new shop id drops the cart and its total of 40, but the name set earlier still goes out with
  // the idle screen.
  settings.storeId = kProvidersShop;
  hub.shopSettingsProvider.set(settings);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2].mode, CustomerDisplayMode::idle) << "another shop starts from the idle screen";
  EXPECT_DOUBLE_EQ(shown[2].totalHint, 0);
  EXPECT_EQ(shown[2].shopName, std::optional<std::string>("ร้านป้าแดง"));
}

TEST_F(TillProvidersTest, ReceiptPrinterReadsTheSettingsAtEachPrint) {
  testing::testApplication();
  // Taken once and used on both sides of the settings change, so the second print can succeed only
  // if the printer looks up the settings at that moment.
  auto& printer = hub.receiptPrinterProvider();
  Sale sale;
  sale.receiptNo = "R-1";
  EXPECT_FALSE(printer.printSale(sale, {}).hasError()) << "built-in settings: printer off, nothing printed";

  testing::LoopbackSlipPrinter listener;
  ASSERT_TRUE(listener.listening());
  auto settings = hub.shopSettingsProvider.value();
  settings.slipPrinter.device.enabled = true;
  settings.slipPrinter.device.host = "127.0.0.1";
  // The listener's own port is used, so the test does not depend on a fixed one being free.
  settings.slipPrinter.device.port = listener.port();
  hub.shopSettingsProvider.set(settings);
  const auto printed = printer.printSale(sale, {});
  // Waits for the print to finish and for the listener to see the connection close: the future
  // alone does not prove that the last bytes have arrived. The loop is advanced in the same turns,
  // so timers inside the printing code can fire.
  testing::turnUntil(testing::printingTurn([this](std::chrono::milliseconds d) { loop.advance(d); }),
                     [&] { return printed.isDone() && listener.closed() == 1; });
  ASSERT_TRUE(printed.isDone());
  EXPECT_FALSE(printed.hasError()) << errorText(printed.exception());
  EXPECT_TRUE(listener.received().endsWith("\x1b\x4a\x0c"));
  // The length 7 is given explicitly because the sequence contains a zero byte, where a plain C
  // string would end.
  EXPECT_TRUE(listener.received().startsWith(QByteArray("\x1b\x40\x1b\x61\x00\x1b\x32", 7)))
      << "the slip reached the printer";
}

// The label printers as this platform builds them: both Bluetooth roads
// answer offline without a call, and the direct printer reaches a LAN label
// printer through the transport.
TEST_F(TillProvidersTest, LabelPrintersRefuseBluetoothAndPrintOverTheLan) {
  testing::testApplication();
  StickerPrinterConfig sticker;
  sticker.language = StickerPrinterLanguage::tspl;
  // Enabled and named on purpose, so the offline answers below cannot be put down to a printer
  // that is switched off.
  sticker.device = PrinterDeviceConfig{.enabled = true, .linkType = PrinterLinkType::bluetooth, .deviceName = "B21"};
  EXPECT_EQ(hub.bluetoothStickerPrinterProvider().connectionStatus(sticker).get(),
            (PrinterProbeResult{PrinterLinkStatus::offline, "ยังไม่ได้เชื่อมต่อบลูทูธ"}));
  EXPECT_EQ(hub.niimbotStickerPrinterProvider().connectionStatus(sticker.device).get(),
            (PrinterProbeResult{PrinterLinkStatus::offline, "ยังไม่ได้เปิดใช้งานเครื่อง NIIMBOT ที่รองรับบน Android"}));
  auto& direct = hub.directStickerPrinterProvider();
  EXPECT_FALSE(direct.supported(PrinterLinkType::bluetooth));

  QTcpServer listener;
  // Port 0 lets the system pick a free port, which is read back for the printer's settings.
  ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
  QByteArray received;
  QObject::connect(&listener, &QTcpServer::newConnection, [&] {
    QTcpSocket* peer = listener.nextPendingConnection();
    // TCP may deliver the label in several pieces, so each one is appended to what came before.
    QObject::connect(peer, &QTcpSocket::readyRead, [&received, peer] { received += peer->readAll(); });
  });
  // Replaces the whole device, so neither the Bluetooth link nor its name is left over.
  sticker.device = PrinterDeviceConfig{.enabled = true, .host = "127.0.0.1", .port = listener.serverPort()};
  const auto printed = direct.printPdf(sticker, testing::labelPdf(1));
  // The page renders on a worker: the wait is bounded by real time.
  QElapsedTimer real;
  real.start();
  // Needs both the finished future and the closing print command, since the sender can be done
  // before the listener has read everything. The 60 s cap ends the wait if either never comes.
  while ((!printed.isDone() || !received.endsWith("PRINT 1,1\r\n")) && real.elapsed() < 60000) {
    // Qt events move the socket data in real time, while the next line moves the program's own
    // timers by 1 ms per turn.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    loop.advance(1ms);
  }
  ASSERT_TRUE(printed.isDone());
  EXPECT_FALSE(printed.hasError()) << errorText(printed.exception());
  EXPECT_TRUE(received.startsWith("SIZE 50.0 mm,30.0 mm\r\n")) << "the label reached the printer";
}

TEST_F(TillProvidersTest, SchedulerTellsTheCashierOnlyOfCloudWorkThatGaveUp) {
  struct Case {
    std::string label;
    bool flashed;
  };
  // The three postpay labels show that the first word does not decide: postpay.cloud and its retry
  // are reported to the cashier, postpay.stock is not.
  const std::vector<Case> cases = {
      {"postpay.cloud", true},       {"postpay.cloud.retry", true}, {"wake.flush_sales", true},
      {"wake.heavy_catalog", true},  {"till.coalesce", false},      {"postpay.stock", false},
      {"catalog.image_sync", false},
  };
  for (const auto& c : cases) {
    // A new composition per case, because a message left by one label would otherwise still be
    // there for the next.
    ShopServicesComposition fresh{prefs, fence, loop, clock, logger};
    int runs = 0;
    fresh.tillSchedulerProvider().scheduleBackground(
        [&runs]() -> Future<void> {
          // Every run fails, so the job uses up all its attempts and the count shows where the
          // scheduler stops.
          ++runs;
          return Future<void>::failed(std::runtime_error("offline"));
        },
        0ms, c.label, {.retry = 1s});
    // With a retry delay of 1 s, 30 s of loop time is enough for every allowed attempt; the
    // message is checked only after the last one.
    loop.advance(30s);
    EXPECT_EQ(runs, TillSchedulerImpl::kMaxRuns) << c.label;
    EXPECT_EQ(fresh.tillFlashMessageProvider.value(),
              c.flashed ? std::optional<std::string>("ซิงค์คลาวด์ยังไม่สำเร็จ — จะลองใหม่เมื่อออนไลน์") : std::nullopt)
        << c.label;
  }
}

TEST_F(TillProvidersTest, SoundsFollowTheStoredAndSavedSettings) {
  // Written before the composition is built, so that the sound service finds the settings at its
  // first read.
  ASSERT_TRUE(prefs.setString(pref_keys::kPosSoundSettings, R"({"enabled":true,"volume":0.4})"));
  // The players and engines are declared before the composition that uses their factories, so they
  // are destroyed after it.
  testing::FakeClipPlayers players{loop};
  testing::FakeSpeechEngines engines;
  ShopServicesComposition withSound{
      prefs, fence, loop, clock, logger, {.sound = {.makePlayer = players.factory(), .makeEngine = engines.factory()}}};
  auto& sounds = withSound.posSoundServiceProvider();
  EXPECT_EQ(&withSound.posSoundServiceProvider(), &sounds);

  sounds.tap();
  ASSERT_EQ(players.plays().size(), 1u);
  EXPECT_DOUBLE_EQ(players.plays()[0].volume, 0.4) << "the stored settings were read";

  // Works on a copy: the change takes effect only through save(), and the service must then notice
  // it without being rebuilt.
  auto settings = withSound.soundSettingsProvider().value();
  settings.enabled = false;
  withSound.soundSettingsProvider().save(settings);
  sounds.tap();
  // Still one play after the second tap, so the muted tap did not reach a player at all.
  EXPECT_EQ(players.plays().size(), 1u) << "a saved switch holds at the next call";

  // The engine is checked only after the loop has moved on, since warming it up is not part of the
  // tap itself.
  loop.advance(1s);
  EXPECT_EQ(engines.made, 1) << "the service warms the speech engine up";
  EXPECT_EQ(&withSound.thaiSpeechProvider(), &withSound.thaiSpeechProvider());
}

TEST(TillBuiltInSettingsTest, DemoShopUntilTheShopsOwnAreHydrated) {
  auto s = builtInShopSettings();
  EXPECT_EQ(s.storeId, "store_demo");
  EXPECT_EQ(s.shopName, "TAMBERLO");
  EXPECT_EQ(s.branchName, "สำนักงานใหญ่");
  EXPECT_FALSE(s.vatEnabled);
  // The tax rate is a fraction, 0.07 for 7 %, whereas approxCostPercent below is a whole
  // percentage, 80. Mixing the two scales would put a price calculation out by a factor of 100.
  EXPECT_DOUBLE_EQ(s.vatRate, 0.07);
  EXPECT_TRUE(s.pricesIncludeVat);
  EXPECT_EQ(s.receiptFooter, "ขอบคุณที่อุดหนุนค่ะ");
  EXPECT_DOUBLE_EQ(s.approxCostPercent, 80);
  EXPECT_TRUE(s.printTaxOnSlip);
  EXPECT_FALSE(s.printPromptPayOnSlip);
  EXPECT_EQ(s.slipPrinter.paperSize, SlipPaperSize::mm58);
  EXPECT_FALSE(s.slipPrinter.device.enabled);
  // The port is filled in even though the printer is off and has no host.
  EXPECT_EQ(s.slipPrinter.device.port, 9100);
  EXPECT_TRUE(s.slipPrinter.device.host.empty());
  EXPECT_EQ(s.stickerPrinter.labelSize, StickerLabelSize::mm50x30);
  EXPECT_FALSE(s.stickerPrinter.device.enabled);
}

// The hub over one device of an embedded cloud shared with a second device.
class TillPromotionsTest : public ::testing::Test {
 protected:
  // Keeps the order in which the provider lists the rules, so the comparisons below check order as
  // well as content.
  std::vector<std::string> shownNames() {
    std::vector<std::string> names;
    for (const auto& rule : hub.promotionsProvider().value()) names.push_back(rule.name);
    return names;
  }
  // A rule saved for the shop on the second device.
  void saveElsewhere(const std::string& shop, const std::string& name) {
    // Uses the second device's own preferences and fence but the shared loop and clock, so the two
    // devices have only the cloud in common for passing rules on.
    PromotionStore other(shop, world.b.cloud,
                         {world.b.preferences, world.b.fence, world.loop, world.clock, world.b.logger});
    // Loads what the shop already has before adding to it.
    world.settle(other.hydrate());
    world.settle(other.upsert(Promotion{.id = "b_" + name, .storeId = shop, .name = name}));
    // Gives the change a second of loop time to travel through the cloud to the first device's
    // watch.
    world.loop.advance(1s);
  }

  testing::StoreWorld world;
  // Built with the record stores' cloud and the till's device id, as the program builds it.
  ShopServicesComposition hub{
      world.a.preferences,
      world.a.fence,
      world.loop,
      world.clock,
      world.a.logger,
      {.storeCloud =
           TillStoreCloud{.cloud = world.a.cloud, .listSync = world.a.listSync, .accounts = [] { return nullptr; }},
       .tillDeviceId = [] { return Future<std::string>::value("dev_till"); }}};
};

TEST_F(TillPromotionsTest, SavedRulesReachTheTillAndEachSessionGetsItsShopsStore) {
  EXPECT_EQ(hub.promotionStoreProvider().storeId(), "") << "no session: the empty shop id";
  hub.sessionProvider.set(sessionOf(kProvidersShop, "st_1", StaffRole::owner));
  auto& store = hub.promotionStoreProvider();
  EXPECT_EQ(store.storeId(), kProvidersShop);
  // The loop has not been turned since the session was set, so the store must have loaded its
  // local state when it was opened.
  EXPECT_TRUE(store.loaded()) << "hydrated at once";
  world.settle(store.upsert(Promotion{.id = "p1", .storeId = kProvidersShop, .name = "ลด 10%"}));
  EXPECT_EQ(shownNames(), std::vector<std::string>{"ลด 10%"});
  saveElsewhere(kProvidersShop, "แถม 1");
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"ลด 10%", "แถม 1"})) << "through the store's watch";

  hub.sessionProvider.set(sessionOf(kProvidersOtherShop, "st_1", StaffRole::owner));
  EXPECT_EQ(hub.promotionStoreProvider().storeId(), kProvidersOtherShop);
  EXPECT_TRUE(shownNames().empty()) << "the new shop's rules at once";
  // The old shop is written to first: had its store still been watched, that rule would show up in
  // the list next to the new one.
  saveElsewhere(kProvidersShop, "ร้านเก่า");
  saveElsewhere(kProvidersOtherShop, "ร้านใหม่");
  EXPECT_EQ(shownNames(), std::vector<std::string>{"ร้านใหม่"}) << "the old shop's store is gone";
}

TEST_F(TillPromotionsTest, ShiftsAndReturnsGoThroughTheAttachedCloudAndLastTheRun) {
  // Both addresses are taken before anyone signs in, then compared after two different sessions.
  auto* shifts = &hub.shiftStoreProvider();
  auto* returns = &hub.saleReturnStoreProvider();
  hub.sessionProvider.set(sessionOf(kProvidersShop, "st_1", StaffRole::owner));
  hub.sessionProvider.set(sessionOf(kProvidersOtherShop, "st_1", StaffRole::owner));
  EXPECT_EQ(&hub.shiftStoreProvider(), shifts);
  EXPECT_EQ(&hub.saleReturnStoreProvider(), returns);

  // The shop is passed in explicitly and differs from the one signed in, and the shift is filed
  // under the shop that was passed.
  const CashShift shift = world.settle(shifts->openShift(world.clock.now(), "st_1", "คน", kProvidersShop, 500));
  // Comes from the tillDeviceId callback given to the hub, not from an argument of openShift.
  EXPECT_EQ(shift.deviceId, "dev_till");
  EXPECT_EQ(world.document(std::string("shopShifts/") + kProvidersShop)["shifts"].size(), 1u);
}

}  // namespace
}  // namespace tamberlo

namespace tamberlo {
namespace {

// The unnamed namespace reopened here is the same one as above within this source file, so the
// fixture is still visible.
TEST_F(TillProvidersTest, OneReceiptNumberIssuerServesTheWholeRun) {
  ReceiptNumberIssuer& issuer = hub.receiptNumberIssuerProvider();
  EXPECT_FALSE(issuer.hasCounter(clock.now(), kProvidersShop, 1)) << "no counter at its first read";
  auto first = issuer.next(clock.now(), kProvidersShop, 1);
  // The number is handed out through the loop, so the future can be read only after the loop has
  // run.
  loop.runUntilIdle();
  EXPECT_EQ(first.get(), ReceiptNumber::fromDay(clock.now(), 1, 1).text());
  hub.sessionProvider.set(sessionOf(kProvidersOtherShop, "st_9", StaffRole::owner));
  EXPECT_EQ(&hub.receiptNumberIssuerProvider(), &issuer);
  // The counter of the first shop is still known while another shop is signed in: switching
  // sessions must not restart the numbering, or receipt numbers could repeat.
  EXPECT_TRUE(hub.receiptNumberIssuerProvider().hasCounter(clock.now(), kProvidersShop, 1));
}

}  // namespace
}  // namespace tamberlo

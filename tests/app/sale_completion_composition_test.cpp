/*
 * Runs one cash sale through the composed sale services and follows it to each place it must
 * reach: the stock, the cloud document, the printer and the device's storage. SetUp connects the
 * hub to the cloud, coupons and sale services, signs a shop in, fills the catalog and points the
 * slip printer at a loopback listener. Completing the sale only starts the later work, so the test
 * pumps both the Qt loop and the world's virtual time until the stored row shows that all of it
 * has ended.
 */
#include "app/sale_completion_composition.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include "core/error_text.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "tests/support/loopback_slip_printer.hpp"
#include "tests/support/store_world.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

constexpr const char* kCompositionShop = "0812223333";

// The id doubles as the name, and each product starts with a stock of 10, the number the later
// stock checks count down from.
Product productOf(std::string id, double price, std::string barcode) {
  Product product;
  product.id = std::move(id);
  product.storeId = kCompositionShop;
  product.name = product.id;
  product.price = price;
  product.stock = 10;
  product.barcodes = {std::move(barcode)};
  return product;
}

// The program's sale road on one till: the hub with the composed sale
// services over the embedded cloud, and a LAN slip printer played by a
// loopback listener that records what it is sent.
class SaleCompletionCompositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::testApplication();
    // The hub is wired before the session is set, so the cloud and the sale services are already
    // in place when the shop signs in.
    hub.attachStoreCloud(world.a.cloud, world.a.listSync, [] { return nullptr; });
    hub.useReceiptCoupons(TillCartCoupons::of(coupons));
    hub.useSaleServices(composition.services());
    hub.sessionProvider.set(StoreSession{.storeId = kCompositionShop,
                                         .storeName = "ร้านป้าแดง",
                                         .staffId = "st_1",
                                         .staffName = "แก้ว",
                                         .staffRole = StaffRole::owner});
    const std::vector<Product> products = {productOf("p_rice", 260, "8850001"), productOf("p_egg", 15, "8850002")};
    // The catalog and the stock ledger keep separate numbers, so both are filled from the same
    // list and start equal.
    hub.catalog.catalogIndexProvider().replaceAll(products);
    hub.stockLedgerProvider().hydrateFrom(products);

    // Port 0 lets the system choose a free port, which is read back below for the printer
    // settings.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&listener, &QTcpServer::newConnection, [this] {
      QTcpSocket* peer = listener.nextPendingConnection();
      // A slip can arrive in several pieces, so each piece is appended to the bytes received so
      // far.
      QObject::connect(peer, &QTcpSocket::readyRead, [this, peer] { received += peer->readAll(); });
    });
    // The settings are changed on a copy and set as a whole, so the printer is enabled together
    // with its host and port.
    ShopSettings settings = hub.shopSettingsProvider.value();
    settings.storeId = kCompositionShop;
    settings.slipPrinter.device.enabled = true;
    settings.slipPrinter.device.host = "127.0.0.1";
    settings.slipPrinter.device.port = listener.serverPort();
    hub.shopSettingsProvider.set(settings);
  }

  // Runs the Qt loop for the socket and virtual time with real time for
  // the rest, until `done` holds.
  bool pump(const std::function<bool()>& done) {
    return testing::turnUntil(testing::printingTurn([this](std::chrono::milliseconds d) { world.loop.advance(d); }),
                              done);
  }

  // The members below refer to one another: the composition takes the hub, the coupons, the
  // beamBolt api and the stations, so it has to be built after them and destroyed before them.
  testing::StoreWorld world;
  ShopServicesComposition hub{world.a.preferences, world.a.fence, world.loop, world.clock, world.a.logger};
  ReceiptCouponStore coupons{world.a.preferences, world.a.cloud};
  BeamBoltApi beamBolt{world.a.client.kit(), world.a.scope, world.a.preferences, world.a.fence, world.loop};
  TillStationStore stations{world.a.preferences, world.a.till.services()};
  SaleCompletionComposition composition{{.cloud = world.a.till.services(),
                                         .beamBolt = beamBolt,
                                         .stations = stations,
                                         .coupons = coupons,
                                         .hub = hub,
                                         .preferences = world.a.preferences}};
  QTcpServer listener;
  QByteArray received;
};

TEST_F(SaleCompletionCompositionTest, ACashSaleIsStoredMovesStockUploadsAndPrints) {
  TillController& till = hub.tillCartProvider();
  // Each scan must take effect, or the totals further down would be wrong for a reason that is
  // hard to see.
  ASSERT_TRUE(till.scanOrAdd("8850001").tookEffect());
  ASSERT_TRUE(till.scanOrAdd("8850002").tookEffect());
  till.setPaymentOpen(true);
  // The two lines cost 260 + 15 = 275. With 300 paid in cash, 25 is left over, which is the last
  // argument.
  const auto completing =
      till.completeSale({PaymentSplit{.method = PaymentMethod::cash, .amount = 300}}, std::nullopt, 25);
  ASSERT_TRUE(pump([&] { return completing.isDone(); }));
  ASSERT_FALSE(completing.hasError()) << errorText(completing.exception());
  const Sale sale = completing.get();
  EXPECT_DOUBLE_EQ(sale.total, 275);
  // A completed sale leaves the cart empty for the next customer.
  EXPECT_TRUE(till.state().lines.empty());

  MemorySaleQueue& queue = hub.saleQueueProvider();
  // The sale's future ends before the background work does, so this waits for the stock, upload
  // and print marks on the stored row. The printed mark alone does not prove that the listener has
  // read everything, so the slip's closing bytes are waited for too.
  auto settled = [&] {
    const SaleRow stored = queue.get(sale.id, kCompositionShop);
    return stored && stored->stockApplied && stored->cloudSynced && stored->receiptPrinted &&
           received.endsWith("\x1b\x4a\x0c");
  };
  // The log lines are printed on a timeout, as they may tell which of the steps stopped.
  ASSERT_TRUE(pump(settled)) << ::testing::PrintToString(world.a.logger.lines());

  // One of each was sold, so 10 - 1 = 9, and the catalog must agree with the ledger.
  EXPECT_DOUBLE_EQ(hub.stockLedgerProvider().of("p_rice"), 9);
  EXPECT_DOUBLE_EQ(hub.stockLedgerProvider().of("p_egg"), 9);
  EXPECT_DOUBLE_EQ(hub.catalog.catalogIndexProvider().byId("p_rice")->stock, 9);
  // The upload is found by shop id and sale id, and must carry the same receipt number as the
  // local sale.
  const auto uploaded = world.document(std::string("shopSales/") + kCompositionShop + "/receipts/" + sale.id);
  ASSERT_TRUE(uploaded.is_object());
  EXPECT_EQ(uploaded.value("receiptNo", ""), sale.receiptNo);
  EXPECT_TRUE(received.startsWith(QByteArray("\x1b\x40", 2))) << "the slip's bytes reached the printer";

  // The next start of the program finds the sale on the device.
  ASSERT_TRUE(pump([flushed = queue.flushPersist()] { return flushed.isDone(); }));
  // A second queue with its own history lock shares only the stored data with the first, not its
  // rows in memory. It can find the sale because the flush above has finished.
  SaleHistoryLock history;
  MemorySaleQueue restarted(world.a.preferences, world.a.fence, world.loop, world.clock, world.a.logger, history);
  const auto hydrated = restarted.hydrate(kCompositionShop);
  ASSERT_TRUE(pump([&] { return hydrated.isDone(); }));
  const SaleRow again = restarted.get(sale.id, kCompositionShop);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->receiptNo, sale.receiptNo);
  // The marks must survive as well as the sale: they are the record that this receipt has already
  // been uploaded and printed.
  EXPECT_TRUE(again->cloudSynced);
  EXPECT_TRUE(again->receiptPrinted);
}

}  // namespace
}  // namespace tamberlo

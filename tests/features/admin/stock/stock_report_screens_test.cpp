/*
 * Saves pictures of the expiry report, the sunk cost report and the pack stock page with its link
 * editor, each at three window sizes. A test fills a simulated shop, opens the page with its
 * services passed in, waits until it has settled and then saves the picture. The checks only ask
 * that a readable image came out, so the look itself has to be judged by eye.
 */
#include <gtest/gtest.h>

#include "features/admin/stock/expiry_report_page.hpp"
#include "features/admin/stock/pack_stock_page.hpp"
#include "features/admin/stock/sunk_cost_page.hpp"
#include "tests/features/admin/stock_count_world.hpp"
#include "tests/features/admin/stock_report_world.hpp"

namespace tamberlo {
namespace {

using testing::StockReportWorld;

class StockReportScreensTest : public ::testing::TestWithParam<QSize> {
 protected:
  // Puts the size into the file name, for example expiry_report_390x844, so that runs at different
  // sizes do not overwrite each other.
  QString name(const char* page) const {
    return QString("%1_%2x%3").arg(page).arg(GetParam().width()).arg(GetParam().height());
  }
};

// Counts in steps of 24 hours from 5 March 2026; a negative number goes back, so -3 gives 2 March.
DateTime reportDay(int days) { return DateTime::local(2026, 3, 5).add(std::chrono::hours(24 * days)); }

TEST_P(StockReportScreensTest, ExpiryReport) {
  StockReportWorld world(GetParam());
  world.add({StockReportWorld::product("p1", "นมสดพาสเจอร์ไรส์ รสจืด ขวดใหญ่ 2 ลิตร ตราวัวแดง")
                 .copyWith({.expiresAt = reportDay(-3)}),
             StockReportWorld::product("p2", "ขนมปังแซนด์วิช โฮลวีท").copyWith({.expiresAt = reportDay(0)}),
             StockReportWorld::product("p3", "โยเกิร์ตผลไม้รวม").copyWith({.expiresAt = reportDay(12)}),
             StockReportWorld::product("p4", "Apple juice 1L").copyWith({.expiresAt = reportDay(120)})});
  world.open(
      new AdminExpiryReportPage({.catalog = world.hub.catalog,
                                 .clock = world.clock,
                                 .openProduct = [](QWidget*, const std::string&) { return Future<void>::done(); },
                                 .back = [] {}}));
  world.harness.resize(GetParam());
  EXPECT_FALSE(QImage(world.harness.savePng(name("expiry_report"))).isNull());
}

TEST_P(StockReportScreensTest, SunkCost) {
  StockReportWorld world(GetParam());
  // The sales queue is loaded for the shop before the page is built, since the page is handed that
  // queue to report from.
  world.harness.waitFor(world.hub.saleQueueProvider().hydrate(testing::kReportShop));
  world.add({StockReportWorld::product("p1", "น้ำปลาแท้ตราปลาหมึก ขวดใหญ่ 700 มล. แพ็ค 12 ขวด", 48),
             StockReportWorld::product("p2", "ไข่ไก่ เบอร์ 2 แผง 30 ฟอง", 6),
             StockReportWorld::product("p3", "ผงซักฟอก 900 กรัม", -2)});
  auto* page = world.open(new AdminSunkCostPage({.shared = world.hub,
                                                 .ledger = world.hub.stockLedgerProvider(),
                                                 .sales = world.hub.saleQueueProvider(),
                                                 .scheduler = world.harness.scheduler(),
                                                 .clock = world.clock,
                                                 .back = [] {}}));
  // The report is built in the background. Waiting for both conditions makes sure that one exists
  // and no rebuild is running before the range is changed.
  ASSERT_TRUE(world.settleUntil([&] { return page->hasReport() && !page->building(); }));
  page->selectRange(5);
  world.harness.resize(GetParam());
  EXPECT_FALSE(QImage(world.harness.savePng(name("sunk_cost"))).isNull());
}

TEST_P(StockReportScreensTest, PackStockListAndLinkEditor) {
  // Uses the stock count world, not the report one, because the pack service also needs a device's
  // product patches.
  testing::StockCountWorld world(GetParam());
  auto product = [](const char* id, const char* name, double stock, const char* unit) {
    return testing::StockCountWorld::product(id, name, stock).copyWith({.unit = unit});
  };
  // Two products are packs of the other two: a crate of 12 water bottles and a pack of 6 sodas.
  // These give the page its links.
  world.addProducts({product("water", "น้ำดื่มตราสิงห์ ขวด 600 มล.", 40, "ขวด"),
                     product("soda", "โซดาตราช้าง 325 มล.", 18, "ขวด"),
                     product("crate", "น้ำดื่มตราสิงห์ ยกลัง 12 ขวด", 3, "ลัง")
                         .copyWith({.packOfId = std::optional<std::string>("water"), .packQty = 12}),
                     product("six", "โซดาตราช้าง แพ็ค 6 ขวด", 2, "แพ็ค")
                         .copyWith({.packOfId = std::optional<std::string>("soda"), .packQty = 6})});
  auto* page = new AdminPackStockPage(
      {.shared = world.a.hub,
       .ledger = world.a.hub.stockLedgerProvider(),
       .packs = PackStockService(world.a.hub.catalog, world.a.hub.stockLedgerProvider(), world.a.patches),
       .clock = world.cloud.clock,
       .back = [] {}});
  world.harness.mount(page);
  world.settleFor(2);
  world.harness.resize(GetParam());
  EXPECT_FALSE(QImage(world.harness.savePng(name("pack_stock"))).isNull());
  // Needs at least one link, which the packs above provide; with an empty list the index would be
  // out of range.
  page->openEditLink(page->links()[0]);
  // Gives the editor time to open before the second picture is taken.
  world.settleFor(2);
  world.harness.resize(GetParam());
  EXPECT_FALSE(QImage(world.harness.savePng(name("pack_stock_editor"))).isNull());
}

INSTANTIATE_TEST_SUITE_P(Sizes, StockReportScreensTest,
                         ::testing::Values(QSize(390, 844), QSize(1280, 720), QSize(1920, 1080)));

}  // namespace
}  // namespace tamberlo

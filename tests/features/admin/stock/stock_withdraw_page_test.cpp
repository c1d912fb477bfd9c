/*
 * Checks stock withdrawal in two layers: the text, filter, cost and quantity helpers on plain
 * values, then the page itself inside a simulated shop. Page tests seed products, open the page,
 * drive the editor by clicks and typed searches, and read the result back from the ledger,
 * catalogue, history and notices. The picking and submitting helpers work on an open editor, so a
 * test clicks withdraw_new before it uses them.
 */
#include "features/admin/stock/stock_withdraw_page.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QToolButton>

#include <QTextEdit>

#include "features/admin/parts/admin_hub_tile.hpp"
#include "features/admin/stock/stock_withdraw_texts.hpp"
#include "tests/features/admin/product_pages_world.hpp"
#include "tests/support/scoped_time_zone.hpp"
#include "ui/controls/pos_chip.hpp"

namespace tamberlo {
namespace {

using testing::kProductShop;
using testing::ProductPagesWorld;

StockWithdraw withdrawOf(std::string storeId, std::vector<std::string> names, StockWithdrawReason reason,
                         std::string actor = "", std::string note = "") {
  StockWithdraw w;
  // The id has to be built before the next statement moves storeId away, or it would lose its shop
  // part.
  w.id = "w_" + std::to_string(names.size()) + storeId;
  w.storeId = std::move(storeId);
  w.reason = reason;
  w.actor = std::move(actor);
  w.note = std::move(note);
  w.createdAt = DateTime::local(2026, 3, 10, 9, 5, 0);
  for (const std::string& name : names) w.lines.push_back({.productId = "p_" + name, .productName = name, .qty = 1});
  return w;
}

TEST(StockWithdrawTextsTest, CardsNotificationsAndTheHistoryFilter) {
  const StockWithdraw five = withdrawOf("s", {"ก", "ข", "ค", "ง", "จ"}, StockWithdrawReason::damage, "Kaew", " เน่า ");
  EXPECT_EQ(stockWithdrawCardNames(five), "ก, ข +3");
  // A card names two products and the notification three, so the same five names end in +3 above
  // and +2 here. The spaces around the note are trimmed.
  EXPECT_EQ(stockWithdrawNotificationBody(five), "ของเสีย / ชำรุด · ก, ข, ค +2 · เน่า");
  EXPECT_EQ(stockWithdrawCardNames(withdrawOf("s", {"ก", "ข"}, StockWithdrawReason::other)), "ก, ข");
  const std::vector<StockWithdraw> items{five, withdrawOf("", {"Tea"}, StockWithdrawReason::sample),
                                         withdrawOf("other", {"x"}, StockWithdrawReason::storeUse)};
  // Shop s keeps its own row and the row with an empty shop, and drops the one of the shop
  // "other": 2 of 3.
  EXPECT_EQ(shownStockWithdraws(items, std::string("s"), "").size(), 2u) << "shopless rows show for every shop";
  EXPECT_EQ(shownStockWithdraws(items, std::nullopt, "").size(), 3u);
  EXPECT_EQ(shownStockWithdraws(items, std::string("s"), "KAEW").size(), 1u);
  EXPECT_EQ(shownStockWithdraws(items, std::string("s"), "tea").size(), 1u);
  // This word stands in no name, actor or note above, so the match comes from the wording of the
  // sample reason.
  EXPECT_EQ(shownStockWithdraws(items, std::string("s"), "ทดลอง").size(), 1u);
  Product p;
  p.price = 10;
  // Without a cost the unit cost is estimated at 80 % of the price, 10 * 0.8 = 8; the cost of 6
  // set below replaces the estimate.
  EXPECT_DOUBLE_EQ(stockWithdrawUnitCost(p), 8);
  p.cost = 6;
  EXPECT_DOUBLE_EQ(stockWithdrawUnitCost(p), 6);
  // A quantity has to be one number above zero, so zero, empty text, a lone point, a minus sign
  // and a second point are refused.
  for (const char* bad : {"0", "", ".", "-1", "1.2.3"}) EXPECT_FALSE(stockWithdrawQuantity(bad)) << bad;
}

// Just after the shop's midnight (UTC+7), stored as UTC or as device time:
// the shop's day and time on every device zone.
TEST(StockWithdrawTextsTest, TimesAreShopTimeOnEveryDeviceZone) {
  // 17:05 UTC plus seven hours is 00:05 on the next day, so a text made from the UTC date would
  // show 9 March.
  const DateTime afterMidnight = DateTime::utc(2026, 3, 9, 17, 5);
  for (const char* zone : {"UTC", "Asia/Bangkok", "Europe/London"}) {
    testing::ScopedTimeZone device(zone);
    // toLocal() runs after the device zone is set, so the second value is the same instant
    // expressed in that zone.
    for (const DateTime& stored : {afterMidnight, afterMidnight.toLocal()}) {
      EXPECT_EQ(stockWithdrawTime(stored), "10 มี.ค. 2026 00:05") << zone;
    }
  }
}

class StockWithdrawPageTest : public ::testing::Test {
 protected:
  AdminStockWithdrawPage* open() {
    world.open("AdminStockWithdrawPage", world.a);
    return world.harness.window().findChild<AdminStockWithdrawPage*>();
  }
  StockWithdrawEditor* editor() { return world.visible<StockWithdrawEditor>("StockWithdrawEditor"); }
  // Adds the first result shown for the search. A failed ASSERT leaves this helper alone and not
  // the calling test, which still runs on to its own checks.
  void pick(const QString& search) {
    world.click("withdraw_add_product");
    world.type("withdraw_picker_search", search);
    auto* result = world.visible<QWidget>("withdraw_picker_result");
    ASSERT_TRUE(result);
    world.harness.click(result);
    world.settleFor(3);
  }
  void submit() {
    world.click("withdraw_confirm");
    // A successful save closes the editor, so it is looked up anew on each poll and tested for
    // null before saving() is asked.
    world.runUntil([this] { return !editor() || !editor()->saving(); });
    world.settleFor(3);
  }

  ProductPagesWorld world;
};

TEST_F(StockWithdrawPageTest, AWithdrawalLowersStockAsksWhenShortAndIsListed) {
  Product tea = ProductPagesWorld::product("p_tea", "ชา");
  tea.stock = 2;
  // With no cost the tea is valued at 80 % of its price, 8 a piece; the cup keeps its preset cost,
  // counted as 12 in the total below.
  tea.cost = 0;
  tea.price = 10;
  Product cup = ProductPagesWorld::product("p_cup", "แก้ว");
  cup.stock = 3;
  world.addProducts({tea, cup}, &world.a);
  AdminStockWithdrawPage* page = open();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->emptyText(), "ยังไม่มีประวัติเบิกสินค้า\nกด “เบิกสินค้า” เพื่อเริ่ม");
  world.click("withdraw_new");
  ASSERT_TRUE(editor());
  EXPECT_EQ(editor()->reason(), StockWithdrawReason::storeUse);
  EXPECT_TRUE(world.visible<QLabel>("withdraw_no_lines"));
  world.click("withdraw_confirm");
  EXPECT_EQ(world.noticeText(), "เพิ่มสินค้าอย่างน้อย 1 รายการ");

  pick("ชา");
  EXPECT_EQ(editor()->lineCount(), 1u);
  EXPECT_EQ(world.visible<QLineEdit>("withdraw_qty")->text(), "1");
  pick("ชา");
  EXPECT_EQ(world.noticeText(), "มีสินค้านี้อยู่ในรายการแล้ว");
  EXPECT_EQ(editor()->lineCount(), 1u);
  pick("แก้ว");
  for (const char* bad : {"0", "", "."}) {
    editor()->setQuantity(0, bad);
    world.click("withdraw_confirm");
    EXPECT_EQ(world.noticeText(), "ใส่จำนวนให้ถูกต้อง: ชา") << bad;
  }
  // The tea asks for 3 of 2 and is short; the cup asks for exactly its 3, which must not raise a
  // question of its own.
  editor()->setQuantity(0, "3");
  editor()->setQuantity(1, "3");
  world.click("withdraw_reason_damage");
  world.click("withdraw_confirm");
  ASSERT_TRUE(world.answerDialog("ยกเลิก"));
  EXPECT_EQ(world.a.hub.stockLedgerProvider().of("p_tea"), 2) << "cancel commits nothing";
  world.visible<QTextEdit>("withdraw_note")->setPlainText(" ขวดแตก ");
  world.click("withdraw_confirm");
  ASSERT_TRUE(world.answerDialog("เบิกต่อ"));
  // One answer has to be enough: if the cup asked as well, the editor would still be open.
  world.runUntil([this] { return !editor(); });
  EXPECT_FALSE(editor()) << "a quantity equal to the stock does not ask";
  // Going on despite the shortage takes the level below zero, 2 - 3 = -1, instead of stopping at
  // 0.
  EXPECT_EQ(world.a.hub.stockLedgerProvider().of("p_tea"), -1);
  EXPECT_EQ(world.a.hub.stockLedgerProvider().of("p_cup"), 0);
  EXPECT_EQ(world.a.hub.catalog.catalogIndexProvider().byId("p_tea")->stock, -1);
  // The moved levels outlive the run.
  const auto levels = world.settle(world.a.hub.stockLevelStoreProvider().load(kProductShop));
  ASSERT_TRUE(levels->contains("p_tea"));
  EXPECT_EQ(levels->at("p_tea").level, -1);
  EXPECT_EQ(world.noticeText(), "เบิกแล้ว 2 รายการ · รวม 6 ชิ้น");
  ASSERT_EQ(page->history()->rowCount(), 1);
  const StockWithdraw& stored = page->history()->at(0);
  EXPECT_EQ(stored.reason, StockWithdrawReason::damage);
  EXPECT_EQ(stored.note, "ขวดแตก");
  EXPECT_EQ(stored.actor, "เอ");
  EXPECT_DOUBLE_EQ(stored.lines[0].unitCost, 8);
  // Three teas at 8 and three cups at 12 make 24 + 36 = 60, which the detail shows below.
  EXPECT_DOUBLE_EQ(stored.totalCost(), 3 * 8 + 3 * 12);

  QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {},
                    page->list()->visualRect(page->history()->index(0)).center());
  world.settleFor(3);
  auto* cost = world.visible<QLabel>("withdraw_detail_cost");
  ASSERT_TRUE(cost);
  EXPECT_EQ(cost->text(), "60 บาท");
}

TEST_F(StockWithdrawPageTest, TheDetailShowsShopTimeOnEveryDeviceZone) {
  world.addProducts({ProductPagesWorld::product("p_tea", "ชา")}, &world.a);
  world.cloud.clock.set(DateTime::utc(2026, 3, 10, 17, 30));  // 00:30 on 11 March in the shop
  AdminStockWithdrawPage* page = open();
  ASSERT_TRUE(page);
  world.click("withdraw_new");
  pick("ชา");
  submit();
  ASSERT_EQ(page->history()->rowCount(), 1);
  for (const char* zone : {"UTC", "Asia/Bangkok"}) {
    testing::ScopedTimeZone device(zone);
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {},
                      page->list()->visualRect(page->history()->index(0)).center());
    world.settleFor(3);
    auto* when = world.visible<QLabel>("withdraw_detail_when");
    ASSERT_TRUE(when) << zone;
    EXPECT_EQ(when->text(), "11 มี.ค. 2026 00:30 · โดย เอ") << zone;
    // The detail is closed before the next pass so that the list can be clicked again and the time
    // is written anew under the other zone.
    world.harness.navigator().pop();
    world.settleFor(3);
  }
}

TEST_F(StockWithdrawPageTest, ANotificationCarriesTheCostOnlyWhenThereIsOne) {
  AdminStockWithdrawPage* page = open();
  // Commits through the page without the editor, so that the line can name a product the catalogue
  // does not hold and carry a cost of 0.
  world.settle(page->commit({{.productId = "p_gone", .productName = "หาย", .qty = 2, .unitCost = 0}},
                            StockWithdrawReason::giveaway, ""));
  auto& notifications = world.a.hub.notificationStoreProvider();
  world.runUntil([&] { return !notifications.items().empty(); });
  ASSERT_FALSE(notifications.items().empty());
  const ShopNotification& logged = notifications.items().front();
  EXPECT_EQ(logged.title, "เบิกสินค้าใช้ในร้าน");
  EXPECT_EQ(logged.body, "ของแถมลูกค้า · หาย");
  // A cost of 2 * 0 leaves the amount unset instead of reporting zero.
  EXPECT_FALSE(logged.amount);
  EXPECT_EQ(world.a.hub.stockLedgerProvider().of("p_gone"), -2)
      << "a product missing from the catalogue moves the ledger";
}

// Both searches draw their search mark as the field's icon, and the hint
// starts beside it rather than under it.
TEST_F(StockWithdrawPageTest, TheSearchIconsStandBesideTheirHints) {
  world.addProducts({ProductPagesWorld::product("p_tea", "ชา")}, &world.a);
  ASSERT_TRUE(open());
  auto check = [this](const char* key, const QString& hint) {
    SCOPED_TRACE(key);
    auto* field = world.visible<QLineEdit>(key);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->placeholderText(), hint);
    // In an empty field the cursor rectangle lies where text would begin, so its left edge stands
    // for the start of the hint.
    const int textLeft = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    int icons = 0;
    for (auto* icon : field->findChildren<QToolButton*>()) {
      if (!icon->isVisible()) continue;
      ++icons;
      EXPECT_LE(icon->geometry().right(), textLeft);
    }
    EXPECT_EQ(icons, 1);
  };
  check("withdraw_search", "ค้นหาสินค้า / เหตุผล / ผู้เบิก");
  world.click("withdraw_new");
  world.click("withdraw_add_product");
  check("withdraw_picker_search", "ค้นหา");
}

TEST_F(StockWithdrawPageTest, TheHubShowsSevenTilesTwoARowThatPushTheirRoutes) {
  world.open("ProductsStockHubPage", world.a);
  auto* hub = world.harness.window().findChild<ProductsStockHubPage*>();
  ASSERT_TRUE(hub);
  const QList<AdminHubTile*> tiles = hub->findChildren<AdminHubTile*>();
  ASSERT_EQ(tiles.size(), 7);
  for (qsizetype i = 0; i < tiles.size(); ++i) {
    EXPECT_EQ(tiles[i]->title(), QString::fromUtf8(ProductsStockHubPage::tiles()[size_t(i)].title));
  }
  // Tiles 0 and 1 share a row, left to right. With two a row, 2 + 2 + 2 + 1 puts tile 6 alone on
  // the fourth row, under tile 0.
  EXPECT_EQ(tiles[0]->mapTo(hub, QPoint()).y(), tiles[1]->mapTo(hub, QPoint()).y());
  EXPECT_LT(tiles[0]->mapTo(hub, QPoint()).x(), tiles[1]->mapTo(hub, QPoint()).x());
  EXPECT_GT(tiles[6]->mapTo(hub, QPoint()).y(), tiles[5]->mapTo(hub, QPoint()).y());
  EXPECT_EQ(tiles[6]->mapTo(hub, QPoint()).x(), tiles[0]->mapTo(hub, QPoint()).x());
  for (AdminHubTile* tile : tiles) {
    world.harness.click(tile);
    world.settleFor(1);
  }
  std::vector<std::string> routes;
  for (const auto& tile : ProductsStockHubPage::tiles()) routes.push_back(tile.route);
  EXPECT_EQ(world.pushed, routes);
}

}  // namespace
}  // namespace tamberlo

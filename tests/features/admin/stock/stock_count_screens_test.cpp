/*
 * Takes a picture of a count in progress at three window sizes. Products are scanned onto the
 * page, counts and a price are typed into their cards, and the draft timer is run out before the
 * picture is saved.
 */
#include <gtest/gtest.h>

#include "tests/features/admin/stock_count_world.hpp"

namespace tamberlo {
namespace {

using testing::StockCountWorld;

class StockCountScreensTest : public ::testing::TestWithParam<QSize> {};

TEST_P(StockCountScreensTest, ACountInProgress) {
  const QSize size = GetParam();
  StockCountWorld world(size);
  world.addProducts({StockCountWorld::product("p1", "น้ำปลาตราปลาหมึก ขวดใหญ่ 700 มล.", 10, "885001"),
                     StockCountWorld::product("p2", "ไข่ไก่ เบอร์ 2 แผง 30 ฟอง", 30, "885002"),
                     StockCountWorld::product("p3", "Apple", 5, "885003")});
  StockCountPage* page = world.open(world.a);
  for (const char* code : {"885003", "885002", "885001"}) page->scanProduct(code);
  world.settleFor(2);
  // Typed with keys into the cards, as staff type.
  for (const auto& [productId, field, keys] :
       {std::tuple{"p1", StockCountCard::counted, "12"}, std::tuple{"p2", StockCountCard::counted, "30"},
        std::tuple{"p2", StockCountCard::price, "6.5"}}) {
    StockCountCard* card = page->cardOf(productId);
    ASSERT_NE(card, nullptr) << productId;
    QLineEdit* typed = card->field(field);
    world.harness.click(typed);
    // Selects what the field already shows, so that the keys replace it instead of adding to it.
    typed->selectAll();
    QTest::keyClicks(typed, keys);
  }
  // Longer than the 700 ms that the draft write waits after a change.
  world.pageTime(std::chrono::milliseconds(800));
  world.settleFor(5);
  world.harness.resize(size);
  const QString path = world.harness.savePng(QString("stock_count_%1x%2").arg(size.width()).arg(size.height()));
  // Only shows that a readable image was written; its content is not compared.
  EXPECT_FALSE(QImage(path).isNull());
  // Three fields were typed but in two products, and the button counts products. The count of 30
  // for p2 equals its stock and is still something to save.
  EXPECT_EQ(page->saveButton()->text(), "บันทึก (2)");
}

INSTANTIATE_TEST_SUITE_P(Sizes, StockCountScreensTest,
                         ::testing::Values(QSize(390, 844), QSize(1280, 720), QSize(1920, 1080)));

}  // namespace
}  // namespace tamberlo

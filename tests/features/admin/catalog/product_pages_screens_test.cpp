/*
 * Renders the product list, the product editor, the stock hub and the withdrawal page with its
 * editor, and saves pictures of them at three window sizes. One world serves a whole run: the
 * shelf is stored first, and the pages are then opened one after another on that same shop. Before
 * the list and the editor are pictured, the test waits for what they must show, so that a
 * half-filled page is not saved.
 */
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

#include "features/admin/catalog/product_list_model.hpp"
#include "features/admin/catalog/product_photo_card.hpp"
#include "platform/codec/base64.hpp"
#include "tests/features/admin/product_pages_world.hpp"

namespace tamberlo {
namespace {

using testing::ProductPagesWorld;

// The picture travels inside the product as a data URL, so no file or server has to supply it.
std::string photoUrl(QColor colour) {
  const ImageBytes jpeg = testing::jpegBytes(320, 320, colour);
  return "data:image/jpeg;base64," + base64Encode(Bytes(jpeg.begin(), jpeg.end()));
}

// Builds equal products on each call, so a test can call it again and get the ids it has already
// stored. The remainders of i vary category, unit and VAT from row to row, and only the first four
// products have a photo, so the list shows rows with and without one.
std::vector<Product> shelf() {
  std::vector<Product> products;
  const char* names[] = {"น้ำดื่มตราช้าง 600 มล.",    "ขนมปังกรอบเนยสด", "กาแฟเย็นสูตรเข้มข้นพิเศษหวานน้อย",
                         "ไข่ไก่เบอร์ 2 แผง 30 ฟอง", "นมสดพาสเจอร์ไรส์", "สบู่ก้อนกลิ่นมะลิ",
                         "ข้าวหอมมะลิ 5 กก.",       "ยาสีฟันสมุนไพร"};
  const QColor colours[] = {QColor(40, 120, 200), QColor(220, 160, 60), QColor(90, 60, 40), QColor(240, 220, 180)};
  for (int i = 0; i < 8; ++i) {
    Product p =
        ProductPagesWorld::product("p_" + std::to_string(i), names[i], 12.5 + i * 7, "88500" + std::to_string(10 + i));
    p.categoryId = i % 2 ? "c_drink" : "c_food";
    p.categoryName = i % 2 ? "เครื่องดื่ม" : "ของกิน";
    p.unit = i % 3 ? "ชิ้น" : "ขวด";
    p.hasVat = i % 2 == 0;
    p.updatedAt = DateTime::local(2026, 3, 1 + i, 9, 0, 0);
    if (i < 4) p.imageUrl = photoUrl(colours[i]);
    products.push_back(p);
  }
  return products;
}

// Adds nothing of its own and only carries the window size as the parameter.
class ProductPagesScreensTest : public ::testing::TestWithParam<QSize> {};

TEST_P(ProductPagesScreensTest, EveryPageRendersAtThePhoneAndDesktopSizes) {
  const QSize size = GetParam();
  // Part of each file name, such as _390x844, so the sizes do not overwrite each other's pictures.
  const QString suffix = QString("_%1x%2").arg(size.width()).arg(size.height());
  ProductPagesWorld world(size);
  world.addProducts(shelf(), &world.a);

  world.open("AdminProductsPage", world.a);
  auto* list = world.harness.window().findChild<AdminProductsPage*>();
  ASSERT_TRUE(world.runUntil([list] { return list->settled() && list->model()->rowCount() == 8; }));
  world.settleFor(10);
  for (int i = 0; i < 40; ++i) world.settleFor(1);
  EXPECT_FALSE(world.harness.savePng("product_list" + suffix).isEmpty());

  // This is p_0, which shelf() gives a photo and VAT. VAT is turned off below, and the editor is
  // then expected to show its VAT notice.
  Product tea = shelf().front();
  tea.enableWholesale = true;
  tea.wholesaleTiers = {{6, 11}, {12, 10.5}};
  tea.cost = 9;
  tea.hasVat = false;
  tea.expiresAt = DateTime::local(2026, 6, 30);
  world.openEditor(world.a, tea);
  ProductEditPage* editor = world.editor();
  ASSERT_TRUE(editor);
  // The photo appears some time after the editor opens, so the picture waits for it.
  ASSERT_TRUE(world.runUntil([&] { return world.visible<ProductPhotoCard>("product_photo_card")->showsPicture(); }));
  EXPECT_TRUE(editor->vatNotice()->isVisible());
  world.settleFor(5);
  EXPECT_FALSE(world.harness.savePng("product_edit" + suffix).isEmpty());
  auto* scroll = editor->findChild<QScrollArea*>("product_edit_scroll");
  // Keeps 40 pixels free above and below the tier card, so it is not pressed against the edge.
  scroll->ensureWidgetVisible(editor->tierCard(), 0, 40);
  world.settleFor(3);
  EXPECT_FALSE(world.harness.savePng("product_edit" + suffix + "_tiers").isEmpty());
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  world.settleFor(3);
  EXPECT_FALSE(world.harness.savePng("product_edit" + suffix + "_vat").isEmpty());

  world.open("ProductsStockHubPage", world.a);
  EXPECT_FALSE(world.harness.savePng("products_hub" + suffix).isEmpty());

  // The cast is unchecked, so the type must match the page name given to open().
  auto* withdraw = static_cast<AdminStockWithdrawPage*>(world.open("AdminStockWithdrawPage", world.a));
  world.settle(withdraw->commit({{.productId = "p_0", .productName = "น้ำดื่มตราช้าง 600 มล.", .qty = 2, .unitCost = 8},
                                 {.productId = "p_1", .productName = "ขนมปังกรอบเนยสด", .qty = 1, .unitCost = 15},
                                 {.productId = "p_2", .productName = "กาแฟเย็น", .qty = 1, .unitCost = 20}},
                                StockWithdrawReason::storeUse, "ใช้ต้อนรับลูกค้า"));
  world.settle(withdraw->commit(
      {{.productId = "p_4", .productName = "นมสดพาสเจอร์ไรส์", .qty = 3, .unit = "กล่อง", .unitCost = 12}},
      StockWithdrawReason::damage, ""));
  world.harness.advance(std::chrono::seconds(5));
  EXPECT_FALSE(world.harness.savePng("stock_withdraw" + suffix).isEmpty());
  withdraw->openNew();
  world.settleFor(5);
  auto* editorSheet = world.visible<StockWithdrawEditor>("StockWithdrawEditor");
  ASSERT_TRUE(editorSheet);
  // One product with a photo and one without, since index 5 is past the first four.
  editorSheet->addProduct(shelf()[0]);
  editorSheet->addProduct(shelf()[5]);
  world.settleFor(3);
  EXPECT_FALSE(world.harness.savePng("stock_withdraw" + suffix + "_editor").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ProductPagesScreensTest,
                         ::testing::Values(QSize(390, 844), QSize(1280, 720), QSize(1920, 1080)));

}  // namespace
}  // namespace tamberlo

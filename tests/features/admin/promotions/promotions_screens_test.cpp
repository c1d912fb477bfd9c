// The promotions and coupon screens rendered for review at a phone and a
// desktop size.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QScrollArea>
#include <QTabWidget>

#include "features/admin/promotions/settings_coupon_page.hpp"
#include "services/promo/receipt_coupon_store.hpp"
#include "tests/features/admin/promotions_world.hpp"

namespace tamberlo::testing {
namespace {

// Each test runs once per window size, and the size also goes into the picture's name.
class PromotionsScreensTest : public ::testing::TestWithParam<QSize> {
 protected:
  // Gives for example _390x844, so pictures from the two sizes do not overwrite each other.
  QString suffix() const { return QString("_%1x%2").arg(GetParam().width()).arg(GetParam().height()); }
  // Lets the screen settle before the picture is taken. Loading the saved file back proves that a
  // readable image was written; its content is not compared with anything.
  void shoot(PromotionsWorld& world, const char* name) {
    world.settleFor(3);
    const QString path = world.harness.savePng(name + suffix());
    EXPECT_FALSE(QImage(path).isNull()) << name;
  }
  void stock(PromotionsWorld& world) {
    std::vector<Product> products;
    const char* names[] = {"ชาไทยเย็น", "กาแฟดำ", "ขนมปังกระเทียม", "น้ำดื่ม 600 มล.", "Cola can 325ml", "บะหมี่กึ่งสำเร็จรูป"};
    // Prices run from 15 to 65 in steps of 10, and odd positions are drinks. Products 0 and 3 are
    // on promotion: 15 drops to 12, and 45 drops to 15.
    for (int i = 0; i < 6; ++i) {
      Product p = shopProduct("p_" + std::to_string(i), names[i], 15 + i * 10, {"88500" + std::to_string(i)},
                              i % 2 ? "c_drinks" : "c_snacks");
      p.enablePromo = i % 3 == 0;
      p.promoPrice = i % 3 == 0 ? 12 + i : 0;
      products.push_back(p);
    }
    world.stock(products);
  }
};

TEST_P(PromotionsScreensTest, Promotions) {
  PromotionsWorld world(GetParam());
  stock(world);
  const std::string shop = SharePageWorld::kShop;
  // Four kinds with differently shaped summaries, the last one switched off, so one picture shows
  // both states of the switch. The time window runs from 840 to 960 minutes, which is 14:00 to
  // 16:00.
  const Promotion rules[] = {
      {.id = "r1",
       .storeId = shop,
       .type = PromoType::percentOff,
       .name = "ลดต้อนรับเปิดเทอม",
       .productIds = {"p_0", "p_1"},
       .percentOff = 10},
      {.id = "r2",
       .storeId = shop,
       .type = PromoType::freeGift,
       .name = "ซื้อ 3 แถม 1",
       .buyQty = 3,
       .giftProductId = "p_3"},
      {.id = "r3",
       .storeId = shop,
       .type = PromoType::timeCategory,
       .name = "Happy hour เครื่องดื่ม",
       .categoryIds = {"c_drinks"},
       .percentOff = 15,
       .startTimeMinutes = 840,
       .endTimeMinutes = 960},
      {.id = "r4",
       .storeId = shop,
       .type = PromoType::qtyLadderBill,
       .name = "ยิ่งซื้อยิ่งลด",
       .enabled = false,
       .ladder = {{5, 5, 0}, {10, 10, 0}, {20, 10, 20}}},
  };
  // Rules are stored one at a time, each settled, before the page opens.
  for (const Promotion& rule : rules) world.settle(world.hub.promotionStoreProvider().upsert(rule));
  world.openPage();
  shoot(world, "promotions_rules");

  world.page->tabs()->setCurrentIndex(1);
  // A picture taken while the rows are still being sorted could show an unfinished list.
  world.runUntil([&] { return !world.page->skuTab()->sorting(); });
  shoot(world, "promotions_sku");
  // The add button belongs to the rules tab, so that tab has to be in front again before it is
  // clicked.
  world.page->tabs()->setCurrentIndex(0);

  world.click(world.rules()->addButton());
  shoot(world, "promotions_picker");
  world.click(world.top<QWidget>("promo_kind_qtyLadderBill"));
  world.typeInto(world.top<PromotionRuleEditor>()->name(), "Ladder");
  shoot(world, "promotions_editor_ladder");
  // Opens the chooser on top of the unsaved editor; one product is ticked so that the picture
  // shows a selected row.
  world.click(world.top<PromotionRuleEditor>()->pickProducts());
  world.tickInChooser("p_1");
  shoot(world, "promotions_products_chooser");
}

TEST_P(PromotionsScreensTest, CouponSettings) {
  PromotionsWorld world(GetParam());
  // A fixed time keeps whatever the page draws from the clock the same on every run.
  FixedClock clock{DateTime::local(2025, 1, 31, 10, 0, 0)};
  ReceiptCouponStore coupons(world.cloud.a.preferences, world.cloud.a.cloud);
  // Mounted directly instead of through a route, so going back is an empty function.
  auto* page = world.harness.mount(new SettingsCouponPage({.shared = world.hub,
                                                           .checks = settingChecksOver(world.hub),
                                                           .logger = world.hub.logger(),
                                                           .coupons = coupons,
                                                           .clock = clock,
                                                           .scheduler = world.harness.scheduler(),
                                                           .back = [] {}}));
  // The checkbox is clicked after loading ends, so the loaded settings cannot overwrite the click.
  world.runUntil([&] { return !page->loading(); });
  page->findChild<QCheckBox*>("coupon_enabled")->click();
  shoot(world, "coupon_settings");
  // Scrolls down to the save button, so the second picture shows the lower part, which may not fit
  // in the window at first.
  world.harness.window().findChild<QScrollArea*>()->ensureWidgetVisible(page->findChild<QWidget*>("coupon_save"));
  shoot(world, "coupon_settings_preview");
}

// The width alone names each case, w390 and w1280. Test names must be unique, so another size with
// the same width would need its height in the name too.
INSTANTIATE_TEST_SUITE_P(Sizes, PromotionsScreensTest, ::testing::Values(QSize(390, 844), QSize(1280, 720)),
                         [](const auto& info) { return "w" + std::to_string(info.param.width()); });

}  // namespace
}  // namespace tamberlo::testing

/*
 * Checks the promotions admin page from its plain text helpers up to full clicks through a mounted
 * window. Summary and status texts are compared directly, while the page tests go through a
 * PromotionsWorld that each test builds afresh, so no stored rule or product carries over. A
 * typical page test signs in or stocks products, opens the page, acts on a widget, lets the loop
 * run, and then compares what the widgets show with what the promotion store, the patches or the
 * catalogue index hold. The waits matter: saving, sorting and dialogs finish later than the call
 * that starts them.
 */
#include "features/admin/promotions/promotions_page.hpp"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTabWidget>
#include <QToolButton>

#include "features/admin/parts/labelled_number_field.hpp"
#include "features/admin/promotions/promotion_summary.hpp"
#include "features/admin/promotions/sku_promo_list_model.hpp"
#include "features/admin/promotions/sku_promo_price_page.hpp"
#include "tests/features/admin/promotions_world.hpp"
#include "ui/navigation/pos_navigator.hpp"

namespace tamberlo::testing {
namespace {

// Fields not named here keep their defaults, and later tests lean on them: a rule starts enabled,
// with percentOff 0 and bundleQty 2.
Promotion rule(std::string id, std::string name, PromoType type) {
  return Promotion{.id = std::move(id), .storeId = SharePageWorld::kShop, .type = type, .name = std::move(name)};
}

// Halves round away from zero in the text: 12.5 percent reads 13, a buy quantity of 2.5 reads 3
// and a set price of 99.5 reads 100. Rounding to even would give 12 and 2 for the first two.
TEST(PromotionSummaryTest, DescribesEachKindInOneLine) {
  CatalogIndex index;
  index.bindStore(SharePageWorld::kShop);
  index.upsert(shopProduct("p_gift", "ถุงผ้า", 0));
  const std::vector<Category> categories{{.id = "c_drinks", .name = "เครื่องดื่ม"}};
  Promotion gift = rule("g", "แถม", PromoType::freeGift);
  gift.buyQty = 2.5;
  const struct {
    Promotion promotion;
    const char* summary;
  } cases[] = {
      {[] {
         auto p = rule("a", "a", PromoType::percentOff);
         p.percentOff = 12.5;
         // Neither id is in the index, yet the text says 2 products: the count comes from the id
         // list, not from a lookup.
         p.productIds = {"x", "y"};
         return p;
       }(),
       "ลด 13% · 2 สินค้า"},
      {[] {
         auto p = rule("a", "a", PromoType::amountOff);
         p.amountOff = 5;
         return p;
       }(),
       "ลด 5 บาท/ชิ้น · 0 สินค้า"},
      {[&] {
         auto p = gift;
         p.giftProductId = "p_gift";
         return p;
       }(),
       "ซื้อครบ 3 · ของแถม: ถุงผ้า"},
      {[&] {
         auto p = gift;
         // A gift missing from the index is shown by its raw id, so the line still tells which
         // product the rule points at.
         p.giftProductId = "p_unknown";
         return p;
       }(),
       "ซื้อครบ 3 · ของแถม: p_unknown"},
      {[] {
         auto p = rule("a", "a", PromoType::billSpendGift);
         // With no giftProductId set at all, the gift part falls back to a dash.
         p.minBillAmount = 500;
         return p;
       }(),
       "ยอดบิล ≥ 500 · ของแถม: -"},
      {[] {
         // An empty category list reads as every category, and unset start and end times each read
         // as dashes.
         auto p = rule("a", "a", PromoType::timeCategory);
         p.percentOff = 15;
         return p;
       }(),
       "ทุกหมวด · --:--–--:-- · ลด 15%"},
      {[] {
         auto p = rule("a", "a", PromoType::timeCategory);
         // Of these two ids, c_drinks has a name in the list and c_other has none; the line shows
         // just the one name. The times are minutes since midnight: 840 is 14 x 60, and 965 is 16
         // x 60 + 5.
         p.categoryIds = {"c_drinks", "c_other"};
         p.startTimeMinutes = 840;
         p.endTimeMinutes = 965;
         return p;
       }(),
       "เครื่องดื่ม · 14:00–16:05 · ลด 0%"},
      {[] {
         auto p = rule("a", "a", PromoType::timeCategory);
         // When the sole id has no matching category, the id itself stands in for the name.
         p.categoryIds = {"c_gone"};
         return p;
       }(),
       "c_gone · --:--–--:-- · ลด 0%"},
      {[] {
         auto p = rule("a", "a", PromoType::bundleSet);
         p.bundleQty = 2;
         p.bundlePrice = 99.5;
         return p;
       }(),
       "ครบ 2 · ราคาชุด 100 บาท"},
      {[] {
         auto p = rule("a", "a", PromoType::qtyLadderBill);
         // The summary counts the steps of the ladder and leaves their values out.
         p.ladder = {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}};
         return p;
       }(),
       "ขั้นบันได 3 ระดับ · ลดท้ายบิล"},
  };
  for (const auto& c : cases) EXPECT_EQ(promotionSummary(c.promotion, index, categories), c.summary) << c.summary;
  // The en dash sits between the two times.
  EXPECT_NE(std::string(cases[6].summary).find("\u2013"), std::string::npos);
  // Values outside a day still give a readable time. 1500 is 25 hours and 0 minutes, and the hour
  // stops at 23, giving 23:00. For -5 the hour stays at 0 while the minute wraps to 55, giving
  // 00:55.
  const std::pair<std::optional<int64_t>, const char*> times[] = {
      {std::nullopt, "--:--"}, {840, "14:00"}, {965, "16:05"}, {0, "00:00"}, {1500, "23:00"}, {-5, "00:55"}};
  for (const auto& [minutes, text] : times) EXPECT_EQ(formatPromoMinutes(minutes), text) << text;
}

// The arguments are the message, the loaded flag and the pending count. A message hides a pending
// count of 3; without one the count is shown; a loaded store with nothing pending reads as saved,
// and one not yet loaded reads as loading.
TEST(PromotionStatusLineTest, MessageFirstThenLoadAndPending) {
  EXPECT_EQ(PromotionRulesTab::statusLine("โหลดโปรโมชั่นจากคลาวด์ไม่สำเร็จ · ข้อมูลในเครื่องยังอยู่", true, 3),
            "โหลดโปรโมชั่นจากคลาวด์ไม่สำเร็จ · ข้อมูลในเครื่องยังอยู่");
  EXPECT_EQ(PromotionRulesTab::statusLine(std::nullopt, true, 3), "รอซิงค์ 3 รายการ");
  EXPECT_EQ(PromotionRulesTab::statusLine(std::nullopt, true, 0), "บันทึกในเครื่องแล้ว · รับการเปลี่ยนแปลงจากคลาวด์อัตโนมัติ");
  EXPECT_EQ(PromotionRulesTab::statusLine(std::nullopt, false, 0), "กำลังโหลดโปรโมชั่น");
}

class PromotionsPageTest : public ::testing::Test {
 protected:
  // Waits for the upsert itself and then for the harness, so the cards have caught up before a
  // test looks at them.
  void store(const Promotion& p) {
    world.settle(world.hub.promotionStoreProvider().upsert(p));
    world.harness.settle();
  }
  PromotionsWorld world;
};

TEST_F(PromotionsPageTest, AnEmptyListShowsItsTwoLinesAndTheDemoShopReadsSaved) {
  world.signIn("store_demo");
  // The page opens after the store has loaded; otherwise the status could still be the loading
  // line rather than the saved one.
  world.runUntil([&] { return world.hub.promotionStoreProvider().loaded(); });
  world.openPage();
  EXPECT_TRUE(world.rules()->emptyText()->isVisible());
  EXPECT_EQ(world.rules()->emptyText()->text(), "ยังไม่มีกฎโปรโมชั่น\nกด \"เพิ่มโปรโมชั่น\" เพื่อเริ่ม");
  EXPECT_TRUE(world.rules()->addButton()->isVisible());
  EXPECT_EQ(world.rules()->status()->text(), "บันทึกในเครื่องแล้ว · รับการเปลี่ยนแปลงจากคลาวด์อัตโนมัติ");
  EXPECT_EQ(world.page->tabs()->tabText(0), "กฎโปรโมชั่น");
  EXPECT_EQ(world.page->tabs()->currentIndex(), 0);
}

TEST_F(PromotionsPageTest, CardsFollowTheStoreAndDeleteOnlyOnYes) {
  world.openPage();
  Promotion set = rule("r_set", "ชุดสบู่", PromoType::bundleSet);
  set.bundlePrice = 99.5;
  store(set);
  store(rule("r_lad", "ขั้นบันได", PromoType::qtyLadderBill));
  // The ladder rule was stored second but is listed first. The set shows quantity 2 from the
  // default, and its 99.5 is rounded to 100.
  EXPECT_EQ(world.rules()->summaries(), (QStringList{"ขั้นบันได 0 ระดับ · ลดท้ายบิล", "ครบ 2 · ราคาชุด 100 บาท"}));

  // Two ways of not saying yes are tried, the cancel button and popping the dialog off the
  // navigator. Both must leave the rule in the store.
  world.rules()->confirmRemove(set);
  world.harness.settle();
  world.clickDialog("ยกเลิก");
  world.rules()->confirmRemove(set);
  world.harness.settle();
  world.harness.navigator().pop();
  world.settleFor(3);
  EXPECT_TRUE(world.stored("ชุดสบู่"));

  // Taken just before the delete, because removing a rule must also raise the catalogue revision.
  // The later check asks for greater, not for exactly one more.
  const int64_t revision = world.hub.catalog.catalogRevisionProvider.value();
  // This time the dialog is opened by the card's own button, which also proves that the button is
  // tied to the right rule.
  world.click(world.rules()->card("r_set")->findChild<QToolButton*>("promotion_delete"));
  world.clickDialog("ลบ");
  world.settleFor(3);
  EXPECT_FALSE(world.stored("ชุดสบู่"));
  EXPECT_GT(world.hub.catalog.catalogRevisionProvider.value(), revision);
  EXPECT_EQ(world.rules()->summaries().size(), 1);
}

TEST_F(PromotionsPageTest, ARefusedChangeIsToldAndTheSwitchShowsTheStoredState) {
  world.openPage();
  store(rule("r_pct", "ลดสิบ", PromoType::percentOff));
  // A store that is no longer ready refuses before it changes anything.
  world.hub.promotionStoreProvider().dispose();
  // The click flips the checkbox at once, so finding it checked afterwards shows that the card was
  // put back to the stored state.
  world.click(world.rules()->card("r_pct")->findChild<QCheckBox*>("promotion_enabled"));
  world.settleFor(3);
  EXPECT_EQ(world.noticeText(), "โปรโมชั่นยังไม่พร้อม");
  EXPECT_TRUE(world.stored("ลดสิบ")->enabled);
  EXPECT_TRUE(world.rules()->card("r_pct")->findChild<QCheckBox*>("promotion_enabled")->isChecked());

  world.rules()->confirmRemove(*world.stored("ลดสิบ"));
  world.harness.settle();
  world.clickDialog("ลบ");
  world.settleFor(3);
  EXPECT_EQ(world.noticeText(), "โปรโมชั่นยังไม่พร้อม");
  EXPECT_TRUE(world.stored("ลดสิบ"));

  // Pressing the card outside its switch and delete button opens the editor on that rule.
  world.click(world.rules()->card("r_pct"));
  auto* editor = world.top<PromotionRuleEditor>();
  ASSERT_TRUE(editor);
  world.typeInto(editor->field("percent")->edit(), "30");
  world.click(editor->saveButton());
  EXPECT_EQ(world.noticeText(), "โปรโมชั่นยังไม่พร้อม");
  // The stored value is still the default 0, although 30 was typed and save was pressed.
  EXPECT_EQ(world.stored("ลดสิบ")->percentOff, 0);
}

// The device refuses the write: the store's failure is told, the cards show
// what is stored, and the editor keeps what was typed until a try is stored.
TEST_F(PromotionsPageTest, ARefusedDeviceWriteKeepsTheEditorAsTypedAndShowsOnlyWhatIsStored) {
  world.openPage();
  store(rule("r_pct", "ลดสิบ", PromoType::percentOff));
  // Writes start failing after the rule is stored, so the rule exists and just the later changes
  // are refused.
  world.cloud.a.preferences.failWrites(true);
  world.click(world.rules()->card("r_pct")->findChild<QCheckBox*>("promotion_enabled"));
  world.settleFor(3);
  EXPECT_EQ(world.noticeText(), "บันทึกโปรโมชั่นในเครื่องไม่สำเร็จ");
  EXPECT_TRUE(world.stored("ลดสิบ")->enabled);
  EXPECT_TRUE(world.rules()->card("r_pct")->findChild<QCheckBox*>("promotion_enabled")->isChecked());

  world.click(world.rules()->card("r_pct"));
  auto* editor = world.top<PromotionRuleEditor>();
  ASSERT_TRUE(editor);
  world.typeInto(editor->field("percent")->edit(), "30");
  world.click(editor->saveButton());
  world.settleFor(3);
  EXPECT_EQ(world.noticeText(), "บันทึกโปรโมชั่นในเครื่องไม่สำเร็จ");
  // Comparing pointers proves that this is the same editor, not a new one opened with the stored
  // values.
  ASSERT_EQ(world.top<PromotionRuleEditor>(), editor) << "the edit stays for another try";
  EXPECT_EQ(editor->field("percent")->text(), "30");
  EXPECT_EQ(world.stored("ลดสิบ")->percentOff, 0);
  // Save has to be enabled again after the failure, or the retry below could not be pressed.
  EXPECT_TRUE(editor->saveButton()->isEnabled());

  // The second try types nothing: the 30 stored at the end is the text kept from the failed
  // attempt.
  world.cloud.a.preferences.failWrites(false);
  world.click(editor->saveButton());
  world.settleFor(3);
  EXPECT_FALSE(world.top<PromotionRuleEditor>());
  EXPECT_EQ(world.stored("ลดสิบ")->percentOff, 30);
}

// The right is tested at two moments: when the button is shown, and again when it is pressed.
TEST_F(PromotionsPageTest, TheCouponButtonComesWithTheRightAndIsCheckedOnPress) {
  world.signInCashier({StaffPermission::promotions});
  world.openPage();
  // couponButton() gives a button even without the right, but it is hidden and no child of the
  // page is found under its name.
  EXPECT_FALSE(world.page->couponButton()->isVisible());
  EXPECT_FALSE(world.page->findChild<QWidget*>("promotion_receipt_coupons"));
  // The page is already open while the staff rights change, so the button has to appear without
  // reopening the page.
  world.signInCashier({StaffPermission::promotions, StaffPermission::receiptCoupons});
  world.harness.settle();
  ASSERT_TRUE(world.visible<QPushButton>("promotion_receipt_coupons"));
  world.click(world.page->couponButton());
  EXPECT_EQ(world.pushed, std::vector<std::string>{"/admin/settings/coupons"});

  // Taken away between showing and pressing: the check on press refuses.
  world.signInCashier({StaffPermission::promotions});
  // Called directly, since without the right there is no visible button to click. The count
  // staying at 1 means that no second route was pushed.
  world.page->openCouponSettings();
  world.harness.settle();
  EXPECT_EQ(world.pushed.size(), 1u);
  EXPECT_FALSE(world.noticeText().isEmpty());
}

TEST_F(PromotionsPageTest, LeavingThePickerOrTheEditorStoresNothing) {
  world.openPage();
  world.click(world.rules()->addButton());
  ASSERT_TRUE(world.harness.window().findChild<QWidget*>("promo_kind_bundleSet"));
  // The first way out leaves from the kind picker, before an editor exists. The second leaves from
  // an editor with a name typed in.
  world.harness.navigator().pop();
  world.settleFor(3);
  EXPECT_FALSE(world.top<PromotionRuleEditor>());
  world.click(world.rules()->addButton());
  world.click(world.top<QWidget>("promo_kind_bundleSet"));
  ASSERT_TRUE(world.top<PromotionRuleEditor>());
  world.top<PromotionRuleEditor>()->name()->setText("ชุด");
  world.harness.navigator().pop();
  world.settleFor(3);
  // Reads the store rather than the cards, so a rule saved without being shown would be noticed
  // too.
  EXPECT_TRUE(world.hub.promotionStoreProvider().items().empty());
}

// Three products cover the cases of a row: p_b is on promotion at 25, p_c is on with its promo
// price left at 0, and p_a is off.
class SkuPromoTabTest : public ::testing::Test {
 protected:
  // The size is a parameter so that a derived fixture can run on a narrow window. Stocking comes
  // before opening the page, and the wait for sorting comes last, because the tests address rows
  // by position.
  explicit SkuPromoTabTest(QSize size = {1280, 720}) : world(size) {
    Product on = shopProduct("p_b", "bread", 30, {"8851234"});
    on.enablePromo = true;
    on.promoPrice = 25;
    Product zero = shopProduct("p_c", "Cola", 1250, {});
    zero.enablePromo = true;
    world.stock({shopProduct("p_a", "ข้าว", 50, {"0885001"}), on, zero});
    world.openPage();
    world.page->tabs()->setCurrentIndex(1);
    tab = world.page->skuTab();
    world.runUntil([&] { return !tab->sorting(); });
  }
  // Takes the role as a plain int, so one helper can read whichever text a row offers.
  QString row(int i, int role) { return tab->model()->index(i).data(role).toString(); }
  std::vector<std::string> rows() { return tab->model()->ids(); }

  PromotionsWorld world;
  SkuPromoTab* tab;
};

TEST_F(SkuPromoTabTest, RowsInLowerCaseNameOrderWithTheirPriceLines) {
  // Lower-casing decides this order: bread, cola, then the Thai name. A case-sensitive comparison
  // would put Cola before bread.
  EXPECT_EQ(rows(), (std::vector<std::string>{"p_b", "p_c", "p_a"}));
  EXPECT_EQ(row(0, SkuPromoListModel::kPriceLineRole), "ปกติ 30 บาท · โปร 25 บาท");
  EXPECT_EQ(row(1, SkuPromoListModel::kPriceLineRole), "ปกติ 1,250 บาท · โปร 0 บาท");
  EXPECT_EQ(row(2, SkuPromoListModel::kPriceLineRole), "ปกติ 50 บาท");
  // The count is of products switched on, so p_c is included although its promo price is 0.
  EXPECT_EQ(tab->header()->text(), "ราคาโปรรายสินค้า (SKU) · เปิดอยู่ 2 รายการ");
  EXPECT_TRUE(tab->headerOnOneLine());
}

TEST_F(SkuPromoTabTest, SwitchesChangeTheIndexOnlyAndTheCountFollows) {
  // Row 2 is p_a, the one product that starts switched off, so the count goes from 2 to 3.
  tab->toggleRow(2);
  world.harness.settle();
  EXPECT_TRUE(world.hub.catalog.catalogIndexProvider().byId("p_a")->enablePromo);
  EXPECT_EQ(tab->header()->text(), "ราคาโปรรายสินค้า (SKU) · เปิดอยู่ 3 รายการ");
  // No patch exists after the switch: the change lives in the index and is not written to the
  // patches.
  EXPECT_TRUE(world.settle(world.patches.loadAll(SharePageWorld::kShop)).empty());

  const int64_t revision = world.hub.catalog.catalogRevisionProvider.value();
  world.click(tab->allOn());
  EXPECT_EQ(world.noticeText(), "เปิดโปรรายสินค้าทั้งหมดแล้ว");
  // Three products are covered by a single revision step, and the second press adds one more even
  // though all of them are on already.
  EXPECT_EQ(world.hub.catalog.catalogRevisionProvider.value(), revision + 1);
  world.click(tab->allOn());
  EXPECT_EQ(world.hub.catalog.catalogRevisionProvider.value(), revision + 2);
  EXPECT_EQ(tab->header()->text(), "ราคาโปรรายสินค้า (SKU) · เปิดอยู่ 3 รายการ");
  world.click(tab->allOff());
  EXPECT_EQ(world.noticeText(), "ปิดโปรรายสินค้าทั้งหมดแล้ว");
  EXPECT_EQ(tab->header()->text(), "ราคาโปรรายสินค้า (SKU) · เปิดอยู่ 0 รายการ");
  // Switching everything off keeps the promo price, so p_b still has its 25 when it is switched on
  // again.
  EXPECT_EQ(world.hub.catalog.catalogIndexProvider().byId("p_b")->promoPrice, 25);
  EXPECT_TRUE(world.settle(world.patches.loadAll(SharePageWorld::kShop)).empty());
}

// Row 1 is p_c, the product with promo price 0. The order checked is form, then patch, then index,
// so the tests wait on the index as the last step.
TEST_F(SkuPromoTabTest, ThePricePageStoresThePatchThenTheIndex) {
  tab->openRow(1);
  world.harness.settle();
  auto* form = world.top<SkuPromoPriceForm>();
  ASSERT_TRUE(form);
  // A promo price of 0 starts from the normal price, with its comma.
  EXPECT_EQ(form->price()->text(), "1,250");
  form->promoSwitch()->setChecked(false);
  world.click(form->save());
  // The patch is written off the loop.
  world.runUntil([&] { return !world.hub.catalog.catalogIndexProvider().byId("p_c")->enablePromo; });
  const Product* cola = world.hub.catalog.catalogIndexProvider().byId("p_c");
  EXPECT_FALSE(cola->enablePromo);
  // The form started at 1,250, but saving it untouched with the switch off leaves the promo price
  // at 0.
  EXPECT_EQ(cola->promoPrice, 0);
  EXPECT_EQ(world.settle(world.patches.loadAll(SharePageWorld::kShop)).size(), 1u);

  tab->openRow(0);
  world.harness.settle();
  form = world.top<SkuPromoPriceForm>();
  // A typed price is stored even with the switch off. The row then shows just the normal price.
  world.typeInto(form->price()->edit(), "19.5");
  form->promoSwitch()->setChecked(false);
  world.click(form->save());
  world.runUntil([&] { return world.hub.catalog.catalogIndexProvider().byId("p_b")->promoPrice == 19.5; });
  const Product* bread = world.hub.catalog.catalogIndexProvider().byId("p_b");
  EXPECT_EQ(bread->promoPrice, 19.5);
  EXPECT_FALSE(bread->enablePromo);
  EXPECT_EQ(tab->model()->index(0).data(SkuPromoListModel::kPriceLineRole).toString(), "ปกติ 30 บาท");

  tab->openRow(0);
  world.harness.settle();
  world.typeInto(world.top<SkuPromoPriceForm>()->price()->edit(), "1");
  world.click(world.top<SkuPromoPriceForm>()->cancel());
  // Cancel drops the typed 1, and the 19.5 from the earlier save remains.
  EXPECT_EQ(world.hub.catalog.catalogIndexProvider().byId("p_b")->promoPrice, 19.5);
}

TEST_F(SkuPromoTabTest, ARefusedPatchIsToldAndTheIndexStays) {
  tab->openRow(0);
  world.harness.settle();
  world.typeInto(world.top<SkuPromoPriceForm>()->price()->edit(), "9");
  // Set once the form is open, so the refusal hits the save and nothing before it.
  world.cloud.a.preferences.failWrites(true);
  world.click(world.top<SkuPromoPriceForm>()->save());
  world.runUntil([&] { return !world.noticeText().isEmpty(); });
  EXPECT_FALSE(world.noticeText().isEmpty());
  // The index is changed after the patch is written, so a failed patch leaves the fixture's 25 in
  // place.
  EXPECT_EQ(world.hub.catalog.catalogIndexProvider().byId("p_b")->promoPrice, 25);
}

TEST_F(SkuPromoTabTest, APatchDeletedElsewhereIsRefusedWithItsText) {
  // Archiving goes to the patches alone, so the index still lists p_b and its row can be opened.
  // The save then meets the archived patch and is refused.
  world.settle(world.patches.archive(SharePageWorld::kShop, *world.hub.catalog.catalogIndexProvider().byId("p_b")));
  tab->openRow(0);
  world.harness.settle();
  world.typeInto(world.top<SkuPromoPriceForm>()->price()->edit(), "9");
  world.click(world.top<SkuPromoPriceForm>()->save());
  world.runUntil([&] { return !world.noticeText().isEmpty(); });
  EXPECT_EQ(world.noticeText(), "สินค้านี้ถูกลบแล้ว กรุณาโหลดรายการใหม่");
  EXPECT_EQ(world.hub.catalog.catalogIndexProvider().byId("p_b")->promoPrice, 25);
}

// Builds its own world because the SKU fixture stocks three products in its constructor.
TEST(SkuPromoEmptyTest, AnEmptyCatalogueShowsTheCountZero) {
  PromotionsWorld world;
  world.openPage();
  world.page->tabs()->setCurrentIndex(1);
  world.runUntil([&] { return !world.page->skuTab()->sorting(); });
  EXPECT_EQ(world.page->skuTab()->header()->text(), "ราคาโปรรายสินค้า (SKU) · เปิดอยู่ 0 รายการ");
  EXPECT_EQ(world.page->skuTab()->model()->rowCount(), 0);
}

class NarrowSkuPromoTabTest : public SkuPromoTabTest {
 protected:
  // Same products in a window 390 wide, where the header text and its buttons no longer fit on one
  // line.
  NarrowSkuPromoTabTest() : SkuPromoTabTest({390, 844}) {}
};

TEST_F(NarrowSkuPromoTabTest, TheButtonsWrapBelowTheText) { EXPECT_FALSE(tab->headerOnOneLine()); }

class ProductChooserTest : public ::testing::Test {
 protected:
  // The barcodes are picked for the search test: 885 starts 8850001 and sits inside 7788850, p_a
  // has a second code with a letter, and p_c has none.
  ProductChooserTest() {
    world.stock({shopProduct("p_a", "ข้าวหอม", 50, {"8850001", "X1"}), shopProduct("p_b", "Bread", 30, {"1112"}),
                 shopProduct("p_c", "น้ำ", 10, {}), shopProduct("p_d", "breadstick", 12, {"7788850"})});
    base = world.harness.mount(new QWidget);
  }
  // Runs the loop until the future is done and then takes its result. Picker futures end when
  // their dialog closes, so call this after confirm or cancel.
  template <class T>
  T settle(Future<T> f) {
    world.runUntil([&] { return f.isDone(); });
    return f.get();
  }
  // Ids come in display order, so comparisons check the order as well as the matches.
  std::vector<std::string> shown(ProductChooserBox* box) {
    std::vector<std::string> ids;
    for (int i = 0; i < box->model()->rowCount(); ++i) ids.push_back(box->model()->idAt(i));
    return ids;
  }

  PromotionsWorld world;
  QWidget* base;
};

TEST_F(ProductChooserTest, MatchesNameOrAnyBarcodeInLowerCaseWithoutALimit) {
  // p_gone is not in the catalogue but still counts, which is why the button starts at 2 with one
  // visible tick.
  auto picked = pickProducts(base, world.hub.catalog, world.harness.scheduler(), {"p_gone", "p_b"});
  world.harness.settle();
  auto* dialog = world.top<ProductMultiPickDialog>();
  ASSERT_TRUE(dialog);
  ProductChooserBox* box = dialog->box();
  EXPECT_EQ(box->minimumHeight(), 420);
  EXPECT_EQ(shown(box).size(), 4u);
  EXPECT_EQ(dialog->confirm()->text(), "ตกลง (2)");
  // The query is trimmed and lower-cased, so " BREAD " finds Bread and breadstick. 885 matches
  // anywhere in a barcode, and x1 finds the second code of p_a.
  const std::pair<QString, std::vector<std::string>> queries[] = {{" BREAD ", {"p_b", "p_d"}},
                                                                  {"885", {"p_a", "p_d"}},
                                                                  {"x1", {"p_a"}},
                                                                  {"zzz", {}},
                                                                  {"", {"p_a", "p_b", "p_c", "p_d"}}};
  for (const auto& [query, ids] : queries) {
    world.typeInto(box->search(), query);
    // The box is cleared outright here, so the case does not depend on how typing an empty text
    // behaves.
    if (query.isEmpty()) {
      box->search()->clear();
      world.harness.settle();
    }
    EXPECT_EQ(shown(box), ids) << query.toStdString();
  }
  // The second line of a row is for barcodes; p_c has none, so its text ends right after the line
  // break.
  EXPECT_EQ(box->model()->index(2).data().toString(), "น้ำ\n");
  EXPECT_EQ(box->model()->index(1).data(Qt::CheckStateRole).toInt(), Qt::Checked);

  // The choice keeps the order of ticking. From p_gone, p_b it becomes p_gone, p_b, p_c, then
  // p_gone, p_c, and ticking p_b again puts it last.
  dialog->toggle("p_c");
  dialog->toggle("p_b");
  dialog->toggle("p_b");
  EXPECT_EQ(dialog->confirm()->text(), "ตกลง (3)");
  world.click(dialog->confirm());
  EXPECT_EQ(*settle(picked), (std::vector<std::string>{"p_gone", "p_c", "p_b"}));
}

// The chooser's list takes the page's height and the box a page's width up
// to its widest, so a large window shows more than a small square of rows.
TEST_F(ProductChooserTest, TheListTakesTheRoomOfThePage) {
  for (QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    world.harness.resize(size);
    auto picked = pickProducts(base, world.hub.catalog, world.harness.scheduler(), {});
    world.harness.settle();
    ProductChooserBox* box = world.top<ProductMultiPickDialog>()->box();
    const QWidget* page = box->parentWidget();
    EXPECT_EQ(box->width(), std::min(page->width(), ProductChooserBox::kWidest));
    // Allows 8 pixels of difference from the page's height.
    EXPECT_GE(box->height(), page->height() - 8) << "the whole body's height";
    EXPECT_GT(box->list()->viewport()->height(), 420);
    // Closes the dialog before the next size, so top finds the new one in the next round.
    world.click(world.top<ProductMultiPickDialog>()->cancel());
    EXPECT_FALSE(settle(picked));
  }
}

TEST_F(ProductChooserTest, CancelLeavesTheChoiceAndZeroEmptiesIt) {
  auto cancelled = pickProducts(base, world.hub.catalog, world.harness.scheduler(), {"p_a"});
  world.harness.settle();
  world.top<ProductMultiPickDialog>()->toggle("p_b");
  world.click(world.top<ProductMultiPickDialog>()->cancel());
  // Cancel gives an empty optional, while confirming with nothing ticked below gives a vector
  // without ids. Callers can thus tell no change from clear the list.
  EXPECT_FALSE(settle(cancelled));

  auto emptied = pickProducts(base, world.hub.catalog, world.harness.scheduler(), {"p_a"});
  world.harness.settle();
  world.top<ProductMultiPickDialog>()->toggle("p_a");
  EXPECT_EQ(world.top<ProductMultiPickDialog>()->confirm()->text(), "ตกลง (0)");
  world.click(world.top<ProductMultiPickDialog>()->confirm());
  EXPECT_EQ(*settle(emptied), std::vector<std::string>{});

  auto gift = pickGiftProduct(base, world.hub.catalog, world.harness.scheduler());
  world.harness.settle();
  // Only breadstick contains this text, so the gift picker has one candidate and returns its
  // single id.
  world.chooseGift("stick");
  EXPECT_EQ(*settle(gift), "p_d");
}

}  // namespace
}  // namespace tamberlo::testing

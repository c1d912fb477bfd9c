// Rules made on the promotions page, as a user makes them, price the till's
// cart as the promotion engine does.
#include <gtest/gtest.h>

#include <QComboBox>

#include "core/demo_shop.hpp"
#include "features/admin/parts/labelled_number_field.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/promo/promo_engine.hpp"
#include "tests/features/admin/promotions_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo::testing {
namespace {

// Round prices keep the expected discounts easy to work out by hand. Cola and bread sit in
// different categories, so a category rule can take one and leave the other.
const Product kCola = shopProduct("p_cola", "cola", 100, {"885100"}, "c_drinks");
const Product kBread = shopProduct("p_bread", "bread", 50, {}, "c_snacks");
const Product kGum = shopProduct("p_gum", "gum", 2);
const Product kRice = shopProduct("p_rice", "rice", 250);
const Product kSoap = shopProduct("p_soap", "soap", 30);
const Product kEgg = shopProduct("p_egg", "egg", 10);
// The gift: it costs nothing, and its barcode 990001 is what the search for "990" in chooseGift()
// finds.
const Product kBag = shopProduct("p_bag", "bag", 0, {"990001"});

class PromotionsTillTest : public ::testing::Test {
 protected:
  PromotionsTillTest() {
    world.stock({kCola, kBread, kGum, kRice, kSoap, kEgg, kBag});
    world.openPage();
  }

  // Goes the user's way: the add button, the kind, then the editor that opens. Only the name is
  // filled in, so whatever a test does not type stays at the editor's default, and several
  // expected prices rest on those defaults.
  PromotionRuleEditor* startRule(PromoType kind, const QString& name) {
    world.click(world.rules()->addButton());
    world.click(world.top<QWidget>((std::string("promo_kind_") + toName(kind)).c_str()));
    PromotionRuleEditor* editor = world.top<PromotionRuleEditor>();
    if (!editor) throw std::logic_error("no editor");
    world.typeInto(editor->name(), name);
    return editor;
  }
  void type(PromotionRuleEditor* editor, const char* key, const QString& text) {
    world.typeInto(editor->field(key)->edit(), text);
  }
  // The ids have to be stocked products, since each one is clicked as a row of the chooser. The
  // choice reaches the editor with the confirm button.
  void chooseProducts(PromotionRuleEditor* editor, const std::vector<std::string>& ids) {
    world.click(editor->pickProducts());
    for (const std::string& id : ids) world.tickInChooser(id);
    world.click(world.top<ProductMultiPickDialog>()->confirm());
  }
  void chooseGift(PromotionRuleEditor* editor) {
    world.click(editor->pickGift());
    world.chooseGift("990");
  }
  Promotion save(PromotionRuleEditor* editor) {
    // Taken before the click, so nothing is read from the editor once it has been saved. The name
    // is also the key for finding the rule again, so rules stored at the same time need different
    // names.
    const std::string name = editor->name()->text().toStdString();
    world.click(editor->saveButton());
    world.settleFor(5);
    const std::optional<Promotion> stored = world.stored(name);
    if (!stored) throw std::logic_error("not stored: " + name);
    return *stored;
  }
  // Takes a rule out and waits for it, so the next rule is priced on its own.
  void drop(const Promotion& rule) { world.settle(world.hub.promotionStoreProvider().remove(rule.id)); }

  // The cart holding these, re-priced after the till's pause.
  double priced(const std::vector<std::pair<Product, double>>& items) {
    TillController& cart = world.hub.tillCartProvider();
    cart.clearCart({.playSound = false, .withGrace = false});
    for (const auto& [product, qty] : items) {
      cart.addProduct(product);
      // The quantity goes to the last line, which is the product just added. List a product once
      // per call, or the last line may not be the one meant.
      cart.setQty(cart.state().lines.back().lineId, qty);
    }
    // Changes to the cart are gathered for a pause before it is priced again. The first step
    // passes that pause, the second leaves time for the pricing; totalsDirty then tells whether it
    // really happened.
    world.harness.advance(TillController::kCoalesceDebounce);
    world.harness.advance(std::chrono::milliseconds(200));
    const CartState& state = cart.state();
    EXPECT_FALSE(state.totalsDirty);
    // Runs the engine directly on the same lines, rules and clock. Each call of priced() therefore
    // also checks that the cart's discount and gift hints equal the engine's, besides the figure
    // the test expects.
    const PromoEvalResult engine =
        PromoEngine(world.cloud.clock).evaluate(state.lines, world.hub.promotionStoreProvider().items());
    EXPECT_DOUBLE_EQ(state.coalescedDiscount, engine.discount);
    EXPECT_EQ(world.hub.promoGiftHintsProvider.value(), engine.notes);
    return state.coalescedDiscount;
  }
  // The hints belong to the latest pricing, so call priced() first.
  std::vector<std::string> hints() { return world.hub.promoGiftHintsProvider.value(); }

  PromotionsWorld world;
};

// One rule is in force at a time: each is dropped before the next is made, so a discount can come
// from no other rule.
TEST_F(PromotionsTillTest, EachKindMadeOnThePagePricesTheCart) {
  Promotion percent = save(startRule(PromoType::percentOff, "pct"));
  EXPECT_TRUE(percent.productIds.empty());
  // No products chosen means the whole cart. The percentage was left at its default of 10, so 2 ×
  // 100 gives 20.
  EXPECT_DOUBLE_EQ(priced({{kCola, 2}}), 20);
  drop(percent);

  auto* editor = startRule(PromoType::amountOff, "amt");
  type(editor, "amount", "5");
  chooseProducts(editor, {"p_gum"});
  Promotion amount = save(editor);
  EXPECT_EQ(amount.productIds, std::vector<std::string>{"p_gum"});
  // 5 off each of three gums is 15, though the gums cost only 6 together; the amount is not held
  // to the price of the item. The bread is not in the rule and adds nothing.
  EXPECT_DOUBLE_EQ(priced({{kGum, 3}, {kBread, 2}}), 15);
  drop(amount);

  editor = startRule(PromoType::freeGift, "gift");
  type(editor, "buyQty", "3");
  chooseProducts(editor, {"p_cola"});
  chooseGift(editor);
  Promotion gift = save(editor);
  EXPECT_EQ(gift.giftProductId, "p_bag");
  // Four colas pass the 3 to be bought. A gift takes nothing off the price and shows up as a
  // single hint.
  EXPECT_DOUBLE_EQ(priced({{kCola, 4}}), 0);
  EXPECT_EQ(hints().size(), 1u);
  drop(gift);

  editor = startRule(PromoType::billSpendGift, "bill");
  chooseGift(editor);
  Promotion bill = save(editor);
  // The spending limit is left at its default. Two bags of rice make 500 and reach it, while one
  // at 250 does not, so the hint has to go away again.
  EXPECT_DOUBLE_EQ(priced({{kRice, 2}}), 0);
  EXPECT_EQ(hints().size(), 1u);
  priced({{kRice, 1}});
  EXPECT_TRUE(hints().empty());
  drop(bill);

  editor = startRule(PromoType::timeCategory, "time");
  const int drinks = editor->category()->findData("c_drinks");
  editor->category()->setCurrentIndex(drinks);
  // QComboBox emits activated when a user picks an entry, not on setCurrentIndex(), so the test
  // emits it itself.
  emit editor->category()->activated(drinks);
  type(editor, "startH", "8");
  type(editor, "endH", "14");
  type(editor, "percent", "15");
  Promotion time = save(editor);
  // 15 % of the two colas, 200, is 30. Bread belongs to another category. The window from 8 to 14
  // has to contain the world's clock.
  EXPECT_DOUBLE_EQ(priced({{kCola, 2}, {kBread, 1}}), 30);
  drop(time);

  editor = startRule(PromoType::bundleSet, "set");
  type(editor, "bundlePrice", "50");
  chooseProducts(editor, {"p_soap"});
  Promotion set = save(editor);
  // A set is two pieces by default. Five soaps make two sets, each 60 − 50 = 10 cheaper, and the
  // fifth keeps its price.
  EXPECT_DOUBLE_EQ(priced({{kSoap, 5}}), 20);
  drop(set);

  editor = startRule(PromoType::qtyLadderBill, "ladder");
  world.click(editor->addLadderRow());
  // Entered out of order on purpose: saving has to sort the steps by quantity, which the check on
  // the first step confirms. One row is added to the two the editor starts with.
  const char* steps[][2] = {{"10", "20"}, {"3", "5"}, {"5", "10"}};
  for (size_t i = 0; i < 3; ++i) {
    world.typeInto(editor->ladderRows()[i].qty->edit(), steps[i][0]);
    world.typeInto(editor->ladderRows()[i].percent->edit(), steps[i][1]);
  }
  Promotion ladder = save(editor);
  EXPECT_EQ(ladder.ladder.front().minQty, 3);
  // Seven eggs cost 70. The highest step reached is 5 pieces at 10 %, which gives 7; the step at
  // 10 is out of reach.
  EXPECT_DOUBLE_EQ(priced({{kEgg, 7}}), 7);
}

// Changes one value of a rule that is already stored and prices the same cart again. If the edited
// rule were taken for the old one, the earlier discount or hint would remain.
TEST_F(PromotionsTillTest, AnEditOutsideTheRulesEqualityReachesTheNextRePricing) {
  auto* editor = startRule(PromoType::bundleSet, "set");
  type(editor, "bundlePrice", "50");
  Promotion set = save(editor);
  editor = startRule(PromoType::freeGift, "gift");
  type(editor, "buyQty", "3");
  chooseGift(editor);
  save(editor);
  EXPECT_DOUBLE_EQ(priced({{kSoap, 5}}), 20);

  // A click on the card opens the stored rule in an editor, which top() then finds. The name stays
  // the same, so save() returns the changed rule.
  world.click(world.rules()->card(set.id));
  type(world.top<PromotionRuleEditor>(), "bundlePrice", "40");
  EXPECT_EQ(save(world.top<PromotionRuleEditor>()).bundlePrice, 40);
  // Two sets at 60 − 40 save 40, where the price of 50 saved 20.
  EXPECT_DOUBLE_EQ(priced({{kSoap, 5}}), 40);

  // The comma operator finishes the pricing before hints() is read, so the list belongs to the
  // three colas.
  const std::vector<std::string> before = (priced({{kCola, 3}}), hints());
  world.click(world.rules()->card(world.stored("gift")->id));
  type(world.top<PromotionRuleEditor>(), "giftQty", "2");
  save(world.top<PromotionRuleEditor>());
  priced({{kCola, 3}});
  // The number of gifts does not touch the discount, so the changed hint is the sign that the edit
  // arrived.
  EXPECT_NE(hints(), before);
  drop(*world.stored("gift"));
  drop(*world.stored("set"));

  editor = startRule(PromoType::qtyLadderBill, "ladder");
  Promotion ladder = save(editor);
  // The default ladder gives 5 % of 70 at seven eggs. Raising its first step to 8 puts the same
  // cart below it, and the discount falls to 0.
  EXPECT_DOUBLE_EQ(priced({{kEgg, 7}}), 3.5);
  world.click(world.rules()->card(ladder.id));
  world.typeInto(world.top<PromotionRuleEditor>()->ladderRows()[0].qty->edit(), "8");
  save(world.top<PromotionRuleEditor>());
  EXPECT_DOUBLE_EQ(priced({{kEgg, 7}}), 0);
  drop(*world.stored("ladder"));

  editor = startRule(PromoType::timeCategory, "time");
  type(editor, "startH", "8");
  Promotion time = save(editor);
  EXPECT_DOUBLE_EQ(priced({{kCola, 1}}), 10);
  world.click(world.rules()->card(time.id));
  type(world.top<PromotionRuleEditor>(), "endH", "8");
  type(world.top<PromotionRuleEditor>(), "endM", "30");
  // 8 × 60 + 30 = 510 minutes. The world's clock is past 08:30, so the window that gave 10 %
  // before is now closed.
  EXPECT_EQ(save(world.top<PromotionRuleEditor>()).endTimeMinutes, 510);
  EXPECT_DOUBLE_EQ(priced({{kCola, 1}}), 0);
}

// The demo shop keeps its rules on the device only.
TEST(PromotionsReopenTest, TheSameSqliteFileGivesTheSameRulesAndPrices) {
  // Declared first and therefore removed last, after the preferences on its file are closed.
  TempFolder folder;
  const std::string file = (folder.path() / "prefs.sqlite").string();
  SharePageWorld world;
  const std::string shop{DemoShop::kLegacyId};
  // The ladder and the note play no part in pricing a set. They are filled in so that the
  // comparison would show a field lost on the way to the file and back.
  Promotion set{.id = "r_set",
                .storeId = shop,
                .type = PromoType::bundleSet,
                .name = "ชุด",
                .bundleQty = 2,
                .bundlePrice = 45,
                .ladder = {{3, 1, 2}},
                .note = "n"};
  // Open from 480 to 720 minutes, 08:00 to 12:00, which includes the world's clock.
  Promotion window{.id = "r_time",
                   .storeId = shop,
                   .type = PromoType::timeCategory,
                   .name = "เช้า",
                   .percentOff = 10,
                   .startTimeMinutes = 480,
                   .endTimeMinutes = 720};
  // Builds a new hub over the given preferences, signs the owner in and waits for the rules.
  // Without that wait a cart could be priced before any rule is loaded. The preferences must
  // outlive the hub.
  const auto openHub = [&](SqlitePreferences& prefs) {
    auto hub = std::make_unique<ShopServicesComposition>(prefs, world.cloud.a.fence, world.harness.scheduler(),
                                                         world.cloud.clock, world.logger);
    hub->attachStoreCloud(world.cloud.a.cloud, world.cloud.a.listSync, [] { return nullptr; });
    hub->sessionProvider.set(StoreSession{
        .storeId = shop, .storeName = "เดโม่", .staffId = "st_1", .staffName = "แก้ว", .staffRole = StaffRole::owner});
    hub->catalog.catalogIndexProvider().bindStore(shop);
    world.runUntil([&] { return hub->promotionStoreProvider().loaded(); });
    return hub;
  };
  Product soap = shopProduct("p_soap", "soap", 30, {}, "c_x");
  // shopProduct() stamps the test shop's id, so the soap is moved to the demo shop here.
  soap.storeId = shop;
  // Does not clear the cart first, so call it once per hub; each new hub starts with an empty
  // cart.
  const auto price = [&](ShopServicesComposition& hub) {
    TillController& cart = hub.tillCartProvider();
    cart.addProduct(soap);
    cart.setQty(cart.state().lines.back().lineId, 4);
    world.harness.advance(std::chrono::milliseconds(600));
    return cart.state().coalescedDiscount;
  };
  std::vector<nlohmann::ordered_json> saved;
  double before = 0;
  {
    // At the end of this block the hub goes first and then its preferences, so the hub opened
    // below can know the rules from the file alone.
    SqlitePreferences prefs(file);
    auto hub = openHub(prefs);
    for (const Promotion& rule : {set, window}) {
      auto stored = hub->promotionStoreProvider().upsert(rule);
      world.runUntil([&] { return stored.isDone(); });
    }
    // Compared as JSON, so that every field written there counts, whatever the rule's own equality
    // looks at.
    for (const Promotion& rule : hub->promotionsProvider().value()) saved.push_back(rule.toJson());
    before = price(*hub);
  }
  SqlitePreferences prefs(file);
  auto hub = openHub(prefs);
  std::vector<nlohmann::ordered_json> reopened;
  for (const Promotion& rule : hub->promotionsProvider().value()) reopened.push_back(rule.toJson());
  EXPECT_EQ(reopened, saved);
  EXPECT_EQ(saved.size(), 2u);
  // 30 × 4 − 45 × 2, and 10 % of the soap at 09:00.
  EXPECT_DOUBLE_EQ(before, 30 + 12);
  EXPECT_DOUBLE_EQ(price(*hub), before);
}

}  // namespace
}  // namespace tamberlo::testing

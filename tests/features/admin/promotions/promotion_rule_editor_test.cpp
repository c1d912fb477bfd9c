/*
 * Checks the promotion editor by filling its fields and comparing the rule that `build` returns,
 * or the notice shown when it refuses. `open` mounts an editor and keeps it in the fixture, where
 * `set` and `setLadder` find it, so it has to come first. One table test covers refusals, fallback
 * values, rounding and time windows, with a new editor for each case. The other tests cover the
 * missing session, the texts shown at opening, the key filter, and categories or products that are
 * no longer listed.
 */
#include "features/admin/promotions/promotion_rule_editor.hpp"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QToolButton>

#include "features/admin/parts/labelled_number_field.hpp"
#include "tests/features/admin/promotions_world.hpp"

namespace tamberlo::testing {
namespace {

class PromotionRuleEditorTest : public ::testing::Test {
 public:
  // A new rule gives the type and no rule; an edit gives the rule and leaves the type empty, as
  // the editor takes it from the rule. A second call mounts another editor and `editor` then means
  // that one.
  PromotionRuleEditor* open(std::optional<PromoType> type, std::optional<Promotion> existing = std::nullopt) {
    editor = world.harness.mount(new PromotionRuleEditor({.shared = world.hub,
                                                          .clock = world.hub.clock(),
                                                          .scheduler = world.harness.scheduler(),
                                                          .categories = [this] { return world.categories(); }},
                                                         type, std::move(existing)));
    world.harness.settle();
    return editor;
  }
  // Puts the text in directly, without key presses, so the typing filter plays no part here.
  void set(const char* key, const QString& text) { editor->field(key)->setText(text); }
  // Rows count from zero and the index is not checked; a new rule has two rows, so row 2 exists
  // after one click on the add button.
  void setLadder(size_t row, const QString& qty) { editor->ladderRows()[row].qty->setText(qty); }

  PromotionsWorld world;
  PromotionRuleEditor* editor = nullptr;
};

// Fractions in nearly every number show how the editor rounds, the category is one the world does
// not list, and the end time is left unset to show what the editor fills in.
Promotion storedRule() {
  return Promotion{.id = "r_old",
                   .storeId = SharePageWorld::kShop,
                   .type = PromoType::timeCategory,
                   .name = "บ่ายดี",
                   .categoryIds = {"c_gone"},
                   .percentOff = 12.5,
                   .amountOff = 2.4,
                   .buyQty = 2.5,
                   .giftQty = 1.5,
                   .minBillAmount = 99.5,
                   .startTimeMinutes = 13 * 60 + 5,
                   .bundleQty = 3.5,
                   .bundlePrice = 10.49,
                   .note = "จากคลาวด์",
                   .createdAt = DateTime::local(2025, 1, 2, 3, 4, 5)};
}

TEST_F(PromotionRuleEditorTest, BuildsTheRuleOrSaysWhatIsMissing) {
  // A case with a notice leaves `check` empty, which is fine because `check` is called for built
  // rules alone.
  struct Case {
    const char* what;
    std::optional<PromoType> type;
    std::optional<Promotion> existing;
    std::function<void(PromotionRuleEditorTest&)> edit;
    const char* notice;  // refused with this, or built when empty
    std::function<void(const Promotion&)> check;
  };
  const auto named = [](const QString& name) {
    // Captured by value, because the argument is gone by the time the case runs.
    return [name](PromotionRuleEditorTest& t) { t.editor->name()->setText(name); };
  };
  const Case cases[] = {
      {"spaces only", PromoType::percentOff, {}, named("   "), "กรุณาใส่ชื่อโปรโมชั่น", {}},
      {"trimmed name",
       PromoType::percentOff,
       {},
       named("  ลดหน้าร้อน  "),
       "",
       [](const Promotion& p) { EXPECT_EQ(p.name, "ลดหน้าร้อน"); }},
      {"empty minimum",
       PromoType::qtyLadderBill,
       {},
       [&](PromotionRuleEditorTest& t) {
         named("ขั้น")(t);
         // An empty minimum is refused and not taken for zero, unlike the other emptied number
         // fields further down.
         t.set("minUnitPrice", "");
       },
       "กรอกราคาต่อชิ้นขั้นต่ำตั้งแต่ 0 บาท",
       {}},
      {"dot minimum",
       PromoType::qtyLadderBill,
       {},
       [&](PromotionRuleEditorTest& t) {
         named("ขั้น")(t);
         t.set("minUnitPrice", ".");
       },
       "กรอกราคาต่อชิ้นขั้นต่ำตั้งแต่ 0 บาท",
       {}},
      {"zero minimum",
       PromoType::qtyLadderBill,
       {},
       [&](PromotionRuleEditorTest& t) {
         named("ขั้น")(t);
         // Zero is within the range, so a rule may have no real minimum.
         t.set("minUnitPrice", "0");
       },
       "",
       [](const Promotion& p) { EXPECT_EQ(p.minUnitPrice, 0); }},
      {"a bad minimum of another kind is not looked at",
       PromoType::percentOff,
       {},
       [&](PromotionRuleEditorTest& t) {
         named("ลด")(t);
         // The same dot is refused for a ladder; here the kind has no use for the field, so it
         // becomes 0.
         t.set("minUnitPrice", ".");
       },
       "",
       [](const Promotion& p) { EXPECT_EQ(p.minUnitPrice, 0); }},
      {"emptied fields",
       PromoType::qtyLadderBill,
       {},
       [&](PromotionRuleEditorTest& t) {
         named("ว่าง")(t);
         // The minimum price is left alone, since emptying it would refuse the rule before these
         // fallbacks could be seen.
         t.set("percent", "");
         t.set("buyQty", "");
         t.set("bundleQty", ".");
         t.setLadder(0, "");
       },
       "",
       [](const Promotion& p) {
         // The fallback depends on the field: 0 for the percentage and the ladder quantity, 1 for
         // `buyQty`, and 2 for `bundleQty`, where a lone dot counts as empty.
         EXPECT_EQ(p.percentOff, 0);
         EXPECT_EQ(p.buyQty, 1);
         EXPECT_EQ(p.bundleQty, 2);
         EXPECT_EQ(p.ladder.front().minQty, 0);
       }},
      {"ladder sorted",
       PromoType::qtyLadderBill,
       {},
       [&](PromotionRuleEditorTest& t) {
         named("ขั้น")(t);
         // Adds the third row, which the `setLadder` call for row 2 needs.
         t.world.click(t.editor->addLadderRow());
         t.setLadder(0, "10");
         t.setLadder(1, "5");
         t.setLadder(2, "20");
       },
       "",
       [](const Promotion& p) {
         ASSERT_EQ(p.ladder.size(), 3u);
         EXPECT_EQ(p.ladder[0].minQty, 5);
         EXPECT_EQ(p.ladder[1].minQty, 10);
         // The 20 was typed; the 15 is what the added row came with, so each step keeps its own
         // values when the rows are sorted.
         EXPECT_EQ(p.ladder[2], (PromoLadderStep{20, 15, 0}));
       }},
      {"window over midnight",
       PromoType::timeCategory,
       {},
       [&](PromotionRuleEditorTest& t) {
         named("ดึก")(t);
         t.set("startH", "22");
         t.set("startM", "30");
         t.set("endH", "6");
         t.set("endM", "0");
       },
       "",
       [](const Promotion& p) {
         // 22 × 60 + 30 is 1350 and 6 × 60 is 360. An end before the start is kept as it is,
         // neither swapped nor refused.
         EXPECT_EQ(p.startTimeMinutes, 1350);
         EXPECT_EQ(p.endTimeMinutes, 360);
       }},
      {"hour 30",
       PromoType::timeCategory,
       {},
       [&](PromotionRuleEditorTest& t) {
         named("ดึก")(t);
         t.set("startH", "30");
         t.set("startM", "75");
         t.set("endH", "8.5");
       },
       "",
       [](const Promotion& p) {
         // Hour 30 is cut to 23 and minute 75 to 59, so 23 × 60 + 59 gives 1439. The end hour 8.5
         // is not a whole number and counts as 0, not as 8.
         EXPECT_EQ(p.startTimeMinutes, 1439);
         EXPECT_EQ(p.endTimeMinutes, 0);
       }},
      {"edited rule",
       {},
       storedRule(),
       [](PromotionRuleEditorTest&) {},
       "",
       [](const Promotion& p) {
         // Editing keeps id and creation time, so the result still stands for the same rule; the
         // note is not carried over.
         EXPECT_EQ(p.id, "r_old");
         EXPECT_EQ(p.createdAt, DateTime::local(2025, 1, 2, 3, 4, 5));
         EXPECT_EQ(p.note, "");
         EXPECT_EQ(p.type, PromoType::timeCategory);
         // Whole numbers, halves away from zero; the vanished category stays.
         EXPECT_EQ(p.percentOff, 13);
         EXPECT_EQ(p.amountOff, 2);
         EXPECT_EQ(p.buyQty, 3);
         EXPECT_EQ(p.giftQty, 2);
         EXPECT_EQ(p.minBillAmount, 100);
         EXPECT_EQ(p.bundleQty, 4);
         EXPECT_EQ(p.bundlePrice, 10);
         EXPECT_EQ(p.categoryIds, std::vector<std::string>{"c_gone"});
         EXPECT_EQ(p.startTimeMinutes, 785);
         // The stored rule has no end time; 960 is 16:00, which the editor fills in.
         EXPECT_EQ(p.endTimeMinutes, 960);
       }},
      {"new free gift carries every kind's fields",
       PromoType::freeGift,
       {},
       named("แถม"),
       "",
       [](const Promotion& p) {
         // The text form of a UUID has 36 characters, and the one at index 14 is its version, here
         // 4 for a random id.
         EXPECT_EQ(p.id.size(), 36u);
         EXPECT_EQ(p.id[14], '4');
         EXPECT_EQ(p.storeId, SharePageWorld::kShop);
         // Values of other kinds are stored with what their fields hold at opening, even though a
         // free gift does not show its use of them.
         EXPECT_EQ(p.percentOff, 10);
         EXPECT_EQ(p.bundlePrice, 99);
         EXPECT_EQ(p.minBillAmount, 500);
         EXPECT_EQ(p.ladder, (std::vector<PromoLadderStep>{{5, 5, 0}, {10, 10, 0}}));
         EXPECT_EQ(p.minUnitPrice, 0);
         // Times are the exception: they stay unset for a kind without a time window.
         EXPECT_FALSE(p.startTimeMinutes);
         EXPECT_TRUE(p.productIds.empty());
         EXPECT_FALSE(p.giftProductId);
         EXPECT_EQ(p.createdAt, DateTime::local(2026, 3, 10, 9, 0, 0));
       }},
  };
  for (const Case& c : cases) {
    // Names the case in each failure message, as all of them share the same lines.
    SCOPED_TRACE(c.what);
    open(c.type, c.existing);
    c.edit(*this);
    const std::optional<Promotion> built = editor->build();
    world.harness.settle();
    // Looks at the first character: an empty notice means that the rule is expected to be built.
    if (*c.notice) {
      EXPECT_FALSE(built);
      EXPECT_EQ(world.noticeText(), c.notice);
    } else {
      // Stops the whole test, later cases included, because the next line reads the value.
      ASSERT_TRUE(built);
      c.check(*built);
    }
    // Takes the editor away, so the next case does not open over the fields of this one.
    world.harness.navigator().remove(world.harness.navigator().top());
    world.harness.settle();
  }
}

TEST_F(PromotionRuleEditorTest, WithoutASessionTheRuleIsTheDemoShops) {
  // Cleared before the editor opens; with a session the rule belongs to the signed-in shop, as the
  // free gift case shows.
  world.hub.sessionProvider.set(std::nullopt);
  open(PromoType::amountOff);
  editor->name()->setText("ลดบาท");
  EXPECT_EQ(editor->build()->storeId, "store_demo");
}

TEST_F(PromotionRuleEditorTest, OpensWithTheRulesTextsAndKeepsTheLastLadderRow) {
  Promotion rule = storedRule().copyWith({});
  rule.type = PromoType::qtyLadderBill;
  rule.minUnitPrice = 2.5;
  rule.ladder = {{3, 0, 7.25}};
  open({}, rule);
  EXPECT_EQ(editor->field("minUnitPrice")->text(), "2.5");
  // 12.5 already reads 13 at opening, so the rounding is visible before anything is saved; the
  // minimum price above keeps its fraction.
  EXPECT_EQ(editor->field("percent")->text(), "13");
  ASSERT_EQ(editor->ladderRows().size(), 1u);
  EXPECT_EQ(editor->ladderRows()[0].qty->text(), "3.0");
  EXPECT_EQ(editor->ladderRows()[0].amount->text(), "7.25");
  EXPECT_EQ(editor->ladderRows()[0].amount->edit()->objectName(), "ladder-amount-0");
  // The last row cannot be removed, so a ladder keeps at least one step.
  EXPECT_FALSE(editor->ladderRows()[0].remove->isEnabled());
  world.harness.click(editor->addLadderRow());
  ASSERT_EQ(editor->ladderRows().size(), 2u);
  EXPECT_TRUE(editor->ladderRows()[0].remove->isEnabled());
  // Removes the stored row and leaves the added one, whose quantity is 15.
  world.harness.click(editor->ladderRows()[0].remove);
  world.harness.settle();
  ASSERT_EQ(editor->ladderRows().size(), 1u);
  EXPECT_EQ(editor->ladderRows()[0].qty->text(), "15");
  // Object names follow the position: the row that was second is now found under index 0.
  EXPECT_EQ(editor->ladderRows()[0].amount->edit()->objectName(), "ladder-amount-0");
  EXPECT_FALSE(editor->ladderRows()[0].remove->isEnabled());
}

TEST_F(PromotionRuleEditorTest, NumberFieldsKeepDigitsAndDotsAndSelectAZeroOnTap) {
  open(PromoType::percentOff);
  QLineEdit* percent = editor->field("percent")->edit();
  percent->clear();
  // Minus, comma and x are dropped as they are typed, which leaves 15.5.
  QTest::keyClicks(percent, "-1,5.5x");
  EXPECT_EQ(percent->text(), "15.5");
  // The spaces do not stop the text from counting as zero, and the tap selects them too, so the
  // next key replaces everything.
  percent->setText(" 0 ");
  QTest::mouseClick(percent, Qt::LeftButton);
  EXPECT_EQ(percent->selectedText(), " 0 ");
}

TEST_F(PromotionRuleEditorTest, ACategoryNoLongerListedShowsNoChoiceAndChosenProductsStayWithoutChips) {
  world.stock({shopProduct("p_tea", "ชาเย็น", 25), shopProduct("p_cake", "เค้ก", 40)});
  Promotion rule = storedRule();
  open({}, rule);
  // A combo box gives -1 when nothing is chosen; the two entries are the listed categories, with
  // none added for the missing one.
  EXPECT_EQ(editor->category()->currentIndex(), -1);
  EXPECT_EQ(editor->category()->count(), 2);
  const int snacks = editor->category()->findData("c_snacks");
  editor->category()->setCurrentIndex(snacks);
  // `setCurrentIndex` does not emit `activated`, which Qt keeps for a user's choice, so the test
  // emits it as a click would.
  emit editor->category()->activated(snacks);
  // The choice replaces the vanished category and is not added beside it.
  EXPECT_EQ(editor->build()->categoryIds, std::vector<std::string>{"c_snacks"});

  Promotion percent{.id = "r_p",
                    .storeId = SharePageWorld::kShop,
                    .type = PromoType::percentOff,
                    .name = "ลด",
                    .productIds = {"p_cake", "p_gone", "p_tea"}};
  open({}, percent);
  // Chips appear for listed products alone, tea before cake, which is not the order of the rule.
  EXPECT_EQ(editor->chipNames(), (QStringList{"ชาเย็น", "เค้ก"}));
  // The ids keep the rule's order and the unlisted `p_gone`, so opening and saving does not lose a
  // product.
  EXPECT_EQ(editor->build()->productIds, (std::vector<std::string>{"p_cake", "p_gone", "p_tea"}));
}

}  // namespace
}  // namespace tamberlo::testing

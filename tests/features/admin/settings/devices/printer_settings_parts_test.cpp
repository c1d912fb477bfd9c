/*
 * Exercises three parts of the printer settings with no printer attached: a millimetre field, a
 * label size picker and a print progress card. The field and the picker report through callbacks,
 * which the tests collect in vectors, so both the text shown and the values reported are checked.
 * The card is given a shared print job, and the test moves that job through its steps and reads
 * the card after each settle.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>

#include "features/admin/settings/devices/mm_field.hpp"
#include "features/admin/settings/devices/sticker_label_size_picker.hpp"
#include "features/admin/settings/devices/sticker_print_progress_card.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/controls/pos_chip.hpp"

namespace tamberlo {
namespace {

TEST(MmFieldTest, CommitsClampedNumbersOnly) {
  testing::testApplication();
  struct Case {
    const char* typed;
    const char* shown;
    std::vector<double> reported;
  };
  // The range is 20 to 150 and the start value 50. "12,5" reads as 12.5 with a decimal comma and
  // is raised to 20, while "200" drops to 150. Text that is no number, or is empty, puts 50 back
  // and reports nothing, as does retyping the current value. 72.25 is shown with one decimal but
  // reported unrounded.
  const Case cases[] = {
      {"12,5", "20", {20}}, {"200", "150", {150}},        {"abc", "50", {}},
      {"50", "50", {}},     {" 72.25 ", "72.3", {72.25}}, {"", "50", {}},
  };
  for (const auto& c : cases) {
    std::vector<double> reported;
    MmField field("กว้าง (มม.)", 50, 20, 150, [&](double mm) { reported.push_back(mm); });
    field.commit(c.typed);
    EXPECT_EQ(field.edit()->text(), c.shown) << c.typed;
    EXPECT_EQ(reported, c.reported) << c.typed;
  }
  // With the minimum at 10 the same "12,5" is in range, which shows that the 20 above came from
  // clamping and not from misreading the comma.
  std::vector<double> reported;
  MmField narrow("สูง (มม.)", 30, 10, 150, [&](double mm) { reported.push_back(mm); });
  narrow.commit("12,5");
  EXPECT_EQ(narrow.edit()->text(), "12.5");
  EXPECT_EQ(reported, std::vector<double>{12.5});
  EXPECT_EQ(MmField::format(12), "12");
  EXPECT_EQ(MmField::format(12.5), "12.5");
}

TEST(StickerLabelSizePickerTest, CustomShowsTheMillimetreFields) {
  testing::WidgetHarness harness(QSize(390, 844));
  std::vector<StickerLabelSizeChange> changes;
  auto* picker = harness.mount(new StickerLabelSizePicker([&](StickerLabelSizeChange c) { changes.push_back(c); }));
  picker->present(StickerLabelSize::mm50x30, 50, 30);
  harness.settle();
  EXPECT_FALSE(picker->widthField()->isVisible());
  harness.click(picker->chip(StickerLabelSize::custom));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].labelSize, StickerLabelSize::custom);
  // The test acts as the picker's owner here: the click's report was recorded, and present() now
  // hands the choice back with its measures.
  picker->present(StickerLabelSize::custom, 70, 40);
  harness.settle();
  EXPECT_TRUE(picker->widthField()->isVisible());
  EXPECT_EQ(picker->widthField()->edit()->text(), "70");
  EXPECT_EQ(picker->rangeLine()->text(), "ช่วงที่รองรับ กว้าง 20–150 · สูง 15–120 มม.");
  // 200 is clamped to 150 before it is reported. A change of width leaves labelSize empty, so a
  // receiver must check which members are set.
  picker->widthField()->commit("200");
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1].customWidthMm, 150);
  EXPECT_FALSE(changes[1].labelSize);
}

TEST(StickerPrintProgressCardTest, FollowsTheJob) {
  testing::WidgetHarness harness(QSize(390, 844));
  auto job = std::make_shared<StickerPrintJob>(
      StickerPrintCountKind::transferred,
      std::vector<StickerPrintLabel>{{"น้ำดื่ม", 1, 1}, {"ขนมปัง", 1, 2}, {"ขนมปัง", 2, 2}}, "40×30 มม.");
  auto* card = harness.mount(new StickerPrintProgressCard(job));
  harness.settle();
  EXPECT_EQ(card->status()->text(), "กำลังเตรียมป้าย 0/3 ดวง");
  for (int i = 0; i < 3; ++i) job->markPrepared();
  job->connecting();
  job->beginLabel();
  job->endLabel();
  // The second label is begun but not ended, so the count stays at 1/3 while the current line
  // already names label 2, the first of two copies.
  job->beginLabel();
  harness.settle();
  EXPECT_EQ(card->status()->text(), "กำลังพิมพ์ · ส่งแล้ว 1/3 ดวง");
  // Multiplying avoids fixing the bar's scale: one label of three must fill a third, whether that
  // is 1 of 3 or 100 of 300.
  EXPECT_EQ(card->bar()->value() * 3, card->bar()->maximum());
  EXPECT_TRUE(card->currentLabel()->isVisible());
  EXPECT_EQ(card->currentLabel()->text(), "ดวงที่ 2: ขนมปัง · 1/2");
  // Failing in the middle of label 2 keeps the count of labels already sent, hides the bar and
  // brings up the restart note.
  job->fail(std::make_exception_ptr(std::runtime_error("printer gone")));
  harness.settle();
  EXPECT_TRUE(card->status()->text().startsWith("พิมพ์ไม่สำเร็จ · ส่งแล้ว 1/3 ดวง"));
  EXPECT_FALSE(card->bar()->isVisible());
  EXPECT_TRUE(card->restartNote()->isVisible());
  EXPECT_EQ(card->objectName(), "sticker_print_progress");
  EXPECT_EQ(card->status()->objectName(), "sticker_print_status");
}

}  // namespace
}  // namespace tamberlo

/*
 * Checks that what a wrapped label keeps between calls never goes stale. One test puts a label
 * that keeps its measures through a series of changes beside one that measures afresh, and
 * compares the two after each. Another does the same for the painted lines, comparing a changed
 * label with one newly made in the same state. The remaining test pins where a Thai text is cut
 * and that the height agrees with the lines.
 */
#include "ui/text/pos_wrapped_label.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <functional>
#include <memory>
#include <tuple>

#include "tests/support/widget_harness.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

using testing::testApplication;

constexpr const char* kGuide = "ลูกค้าเคยใช้บริการแล้ว → กดปุ่มค้นหา หรือพิมพ์ชื่อ/เลขภาษี แล้วแตะเลือก";

// The kit's wrapped label measured afresh at every ask.
class UnkeptWrappedLabel : public PosWrappedLabel {
 public:
  explicit UnkeptWrappedLabel(const QString& text) : PosWrappedLabel(text) {}
  // These overrides go straight to the base class's measuring functions, past whatever it keeps,
  // so this label can serve as the reference.
  QSize sizeHint() const override { return measuredSizeHint(); }
  QSize minimumSizeHint() const override { return measuredMinimumSizeHint(); }
  int heightForWidth(int width) const override { return measuredHeightForWidth(width); }
};

// The kit's wrapped label keeps its measures; after any change that moves
// them it must still measure as one that keeps none.
TEST(PosWrappedLabel, MeasuresAsAnUnkeptLabelAfterEachChange) {
  testApplication();
  std::unique_ptr<QLabel> kept(posWrappedLabel(kGuide, 14, pos_colors::kSlate));
  UnkeptWrappedLabel plain(kGuide);
  // The reference isn't made by posWrappedLabel, so it is given the same colour and size by hand;
  // a different font would make the measures differ from the start.
  PosTheme::thai(QColor::fromRgba(pos_colors::kSlate), 14).applyTo(&plain);

  // The changes pile up on the same two labels and are never undone, so their order matters: the
  // style sheet, for instance, is measured with the margin, indent and width limits already set. A
  // new entry should therefore go where the state before it suits it.
  const std::pair<const char*, std::function<void(QLabel&)>> changes[] = {
      {"as made", [](QLabel&) {}},
      {"text", [](QLabel& l) { l.setText("พิมพ์เลขภาษีครบ — ถ้ามีในสมุดจะเติมชื่อ/ที่อยู่ให้ และข้อความยาวขึ้นอีกหลายคำ"); }},
      {"same text again", [](QLabel& l) { l.setText(l.text()); }},
      {"font", [](QLabel& l) { PosTheme::thai(std::nullopt, 20, 700).applyTo(&l); }},
      {"margin", [](QLabel& l) { l.setMargin(9); }},
      {"indent", [](QLabel& l) { l.setIndent(14); }},
      {"contents margins", [](QLabel& l) { l.setContentsMargins(5, 3, 17, 2); }},
      {"minimum width", [](QLabel& l) { l.setMinimumWidth(260); }},
      {"maximum width", [](QLabel& l) { l.setMaximumWidth(300); }},
      {"alignment", [](QLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
      {"style sheet", [](QLabel& l) { l.setStyleSheet("QLabel { padding: 6px 11px; font-size: 17px; }"); }},
      {"no wrap", [](QLabel& l) { l.setWordWrap(false); }},
      {"picture",
       [](QLabel& l) {
         // Setting a picture drops the label's text, so the entry after this one puts text back
         // and checks the way out of the picture state too.
         QPixmap picture(40, 30);
         picture.fill(Qt::red);
         l.setPixmap(picture);
       }},
      {"text after picture", [](QLabel& l) { l.setText("บริษัท ผู้ซื้อ"); }},
  };
  for (const auto& [name, change] : changes) {
    change(*kept);
    change(plain);
    EXPECT_EQ(kept->sizeHint(), plain.sizeHint()) << name;
    EXPECT_EQ(kept->minimumSizeHint(), plain.minimumSizeHint()) << name;
    // 240 and 120 come back after other widths, so a height kept for one width and wrongly given
    // for another would show up, as would one lost or mixed up on the second ask.
    for (int width : {120, 240, 390, 240, 1000, 120}) {
      EXPECT_EQ(kept->heightForWidth(width), plain.heightForWidth(width)) << name << " at " << width;
    }
  }
}

// Thai wraps between phrases: where Qt's own wrap cuts "ใกล้หมด|อายุ", the
// label moves the phrase to the next line and is as high as its lines.
TEST(PosWrappedLabel, WrapsThaiBetweenPhrases) {
  testApplication();
  const QString text = "รายการสินค้า · นับสต็อก · ใกล้หมดอายุ";
  // The cast isn't checked at run time: it relies on posWrappedLabel making a PosWrappedLabel,
  // whose shownLines() is needed here.
  std::unique_ptr<PosWrappedLabel> label(static_cast<PosWrappedLabel*>(posWrappedLabel(text, 13, pos_colors::kInk)));
  // Room for the text up to the middle of the last phrase, plus one pixel for rounding, so a wrap
  // that may cut inside the phrase would leave its first half on the first line.
  const int width = int(QFontMetricsF(label->font()).horizontalAdvance("รายการสินค้า · นับสต็อก · ใกล้หมด")) + 1;
  label->resize(width, label->heightForWidth(width));
  EXPECT_EQ(label->shownLines(), (QStringList{"รายการสินค้า · นับสต็อก ·", "ใกล้หมดอายุ"}));
  // The expected height is that of the shown lines joined by line feeds and measured without any
  // wrapping flag, so the font metrics add no breaks of their own.
  EXPECT_EQ(label->heightForWidth(width),
            label->fontMetrics().boundingRect(QRect(0, 0, width, 1000), 0, label->shownLines().join('\n')).height());
}

// The lines a paint shows are kept between paints: after a resize, a new
// text or a new font they are the lines of a label made that way.
TEST(PosWrappedLabel, ShowsTheLinesOfItsPresentTextAndWidth) {
  testApplication();
  auto made = [](const QString& text, int size, int width) {
    std::unique_ptr<PosWrappedLabel> label(
        static_cast<PosWrappedLabel*>(posWrappedLabel(text, size, pos_colors::kInk)));
    label->resize(width, 200);
    return label;
  };
  auto label = made(kGuide, 14, 240);
  const QString other = "พิมพ์เลขภาษีครบ — ถ้ามีในสมุดจะเติมชื่อ/ที่อยู่ให้";
  // Each step acts on the label as the earlier steps left it. The last three values are the text,
  // font size and width it should then have, from which the fresh label is made; going from 240 to
  // 120 and back shows that lines kept for the old width aren't reused.
  const std::tuple<const char*, std::function<void()>, QString, int, int> steps[] = {
      {"as made", [] {}, kGuide, 14, 240},
      {"narrower", [&] { label->resize(120, 200); }, kGuide, 14, 120},
      {"wider again", [&] { label->resize(240, 200); }, kGuide, 14, 240},
      {"text", [&] { label->setText(other); }, other, 14, 240},
      {"font", [&] { PosTheme::thai(std::nullopt, 20, 700).applyTo(label.get()); }, other, 20, 240},
  };
  for (const auto& [name, step, text, size, width] : steps) {
    step();
    const auto fresh = made(text, size, width);
    // made() sets the size but not the 700 weight of the font step, and bold text may wrap
    // elsewhere, so the fresh label gets the same style.
    if (size == 20) PosTheme::thai(std::nullopt, 20, 700).applyTo(fresh.get());
    EXPECT_EQ(label->shownLines(), fresh->shownLines()) << name;
    // With a single line the comparison above would hold for nearly any width, so the text must
    // really wrap at each step.
    EXPECT_GT(label->shownLines().size(), 1) << name;
  }
}

}  // namespace
}  // namespace tamberlo

/*
 * Checks page layout at exact window sizes: the padding, width and centring of a form card, and
 * whether an editor page scrolls its fields and actions together. The outcome depends on the
 * window and on the metrics given to the harness, such as text scale and keyboard inset, so the
 * loops build a new harness for each case.
 */
#include "ui/frames/pos_form_page.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "tests/support/widget_harness.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/frames/pos_editor_page.hpp"

namespace tamberlo {
namespace {

using testing::WidgetHarness;

TEST(PosFormPage, PaddingFollowsHeightAndWidth) {
  struct Case {
    QSize window;
    int padding;
  };
  // The app bar takes 64; the body decides compactness by its own height.
  for (const Case& c : {Case{{1200, 800}, 24}, Case{{500, 800}, 12}, Case{{1200, 600}, 8}, Case{{1200, 664}, 24}}) {
    // A window 664 high leaves a body of exactly 600, which still gets 24, while one of 600 leaves
    // 536 and gets 8. A narrow window of normal height gets 12.
    WidgetHarness h(c.window);
    auto* form = h.mount(new PosFormPage("ฟอร์ม", new QLabel("ช่องข้อมูล")));
    EXPECT_EQ(form->outerPadding(), c.padding) << c.window.width() << "x" << c.window.height();
    EXPECT_EQ(form->card()->geometry().top(), c.padding);
  }
}

TEST(PosFormPage, CardIsAtMost960WideAndCentred) {
  WidgetHarness h({1400, 800});
  auto* form = h.mount(new PosFormPage("ข้อมูลร้าน", new QLabel("ชื่อร้าน")));
  EXPECT_EQ(form->card()->width(), 960);
  // The card starts at (1400 - 960) / 2 = 220 and its last pixel is 1179; QRect rounds the centre,
  // 699.5, down to 699.
  EXPECT_EQ(form->card()->geometry().center().x(), 699);
  h.savePng("form_page_wide");
}

TEST(PosFormPage, FormSeesNoKeyboardInset) {
  WindowMetrics m;
  m.keyboardInset = 200;
  WidgetHarness h({1000, 900}, m);
  auto* field = new QLabel("ช่อง");
  h.mount(new PosFormPage("ฟอร์ม", field));
  // The inset is taken out of the metrics seen from inside the form, while the size stays that of
  // the whole window.
  EXPECT_EQ(WindowMetricsSource::at(field).keyboardInset, 0);
  EXPECT_EQ(WindowMetricsSource::at(field).size, QSizeF(1000, 900));
}

QWidget* editor(std::vector<QWidget*> actions, bool scrollable) {
  return new PosEditorPage("แก้ไขสินค้า", new QLabel("ชื่อสินค้า ราคา บาร์โค้ด"), std::move(actions), scrollable);
}

TEST(PosEditorPage, ShortCardsScrollBodyAndActionsTogether) {
  struct Case {
    int windowHeight;
    double textScale;
    bool together;
  };
  // Short windows pad the card by 8: the editor gets the window less 64 for
  // the app bar, 2 × 8 and the card's border, so 552 leaves it 470.
  for (const Case& c : {Case{552, 1.6, true}, Case{552, 1.0, false}, Case{432, 1.0, true}, Case{432, 1.6, true},
                        Case{640, 1.6, false}}) {
    // The height needed grows with the text scale: 470 is enough at 1.0 but not at 1.6, where 640
    // - 82 = 558 is. A window of 432 leaves 350, too little at either scale.
    WindowMetrics m;
    m.textScale = c.textScale;
    WidgetHarness h({1000, c.windowHeight}, m);
    auto* page = static_cast<PosEditorPage*>(h.mount(
        editor({makePosButton(PosButtonKind::outlined, "ยกเลิก"), makePosButton(PosButtonKind::filled, "บันทึก")}, true)));
    EXPECT_EQ(page->scrollsTogether(), c.together)
        << c.windowHeight << " @" << c.textScale << " form " << page->form()->height();
    if (c.windowHeight == 552) h.savePng(c.together ? "editor_page_tight" : "editor_page_pinned");
  }
}

TEST(PosEditorPage, WithoutActionsThereIsNoActionBar) {
  WidgetHarness h({1000, 800});
  auto* page = static_cast<PosEditorPage*>(h.mount(editor({}, false)));
  EXPECT_EQ(page->actionBar(), nullptr);
  auto* untitled = h.mount(new PosEditorPage("", new QLabel("x"), {}, false));
  EXPECT_FALSE(untitled->isTight());
}

}  // namespace
}  // namespace tamberlo

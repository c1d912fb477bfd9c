/*
 * Tests one product card of the stock count: its two layouts, what its fields accept, and how it
 * follows the sheet. Text typed into a card reaches the fixture's callback, which records it and
 * passes counts on to the sheet. In the other direction a test changes the sheet and then calls
 * the card's refresh and syncFields. Layout is judged by mapping fields and captions into the
 * card's own coordinates.
 */
#include "features/admin/stock/stock_count_card.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "features/admin/stock/stock_count_sheet.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/text/elided_label.hpp"

namespace tamberlo {
namespace {

class StockCountCardTest : public ::testing::Test {
 protected:
  StockCountCardTest() {
    testing::testApplication();
    Product p;
    p.id = "p1";
    p.name = "น้ำปลา";
    p.cost = 12;
    p.price = 20;
    p.unit = "ขวด";
    index.upsert(p);
    ledger.set("p1", 10);
  }
  // The same width test picks both the layout and the row height, so the two cannot disagree. The
  // callback keeps a pointer to the fixture, so a card must not outlive its test.
  std::unique_ptr<StockCountCard> card(int width) {
    auto made = std::make_unique<StockCountCard>(
        index, sheet, "p1", width >= StockCountCard::kWideFrom,
        [this](const std::string& productId, StockCountCard::Field field, const QString& text) {
          typed.emplace_back(productId, field, text.toStdString());
          // Only counts are written to the sheet; typed money is just recorded in typed.
          if (field == StockCountCard::counted) sheet.setCounted(productId, text.toStdString());
        });
    made->resize(width, StockCountCard::rowHeight(width >= StockCountCard::kWideFrom));
    made->show();
    // Lets pending show and layout events run, so that the positions a test measures are final.
    QCoreApplication::processEvents();
    return made;
  }
  // The caption standing with a field: the label whose text is `text`.
  static QWidget* caption(QWidget* card, const QString& text) {
    for (auto* label : card->findChildren<ElidedLabel*>()) {
      if (label->text() == text) return label;
    }
    return nullptr;
  }
  // A field and its caption may have different parents, so both are mapped to the card before
  // their places are compared.
  static QRect placeOf(QWidget* card, QWidget* widget) {
    return QRect(widget->mapTo(card, QPoint(0, 0)), widget->size());
  }

  CatalogIndex index;
  StockLedger ledger;
  // Built from index and ledger, so it has to be declared after them.
  StockCountSheet sheet{index, ledger};
  std::vector<std::tuple<std::string, StockCountCard::Field, std::string>> typed;
};

TEST_F(StockCountCardTest, BelowSevenTwentyLabelsStandAboveAndFromItInFront) {
  struct Case {
    int width;
    // 719 and 720 pin the edge: the last narrow width and the first wide one.
    bool wide;
  } cases[] = {{390, false}, {719, false}, {720, true}, {1280, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    auto made = card(c.width);
    EXPECT_EQ(made->wide(), c.wide);
    QWidget* count = made->field(StockCountCard::counted);
    QWidget* cost = made->field(StockCountCard::cost);
    const QRect countPlace = placeOf(made.get(), count);
    const QRect costPlace = placeOf(made.get(), cost);
    const QRect countLabel = placeOf(made.get(), caption(made.get(), "นับได้"));
    EXPECT_EQ(count->height(), 36);
    if (c.wide) {
      // QRect::right() is left + width - 1, so a label at 0 that is 40 wide ends at 39 and may
      // touch a field that starts at 40.
      EXPECT_LE(countLabel.right(), countPlace.left()) << "in front of its value";
      EXPECT_LT(std::abs(countLabel.center().y() - countPlace.center().y()), 4);
      EXPECT_LT(std::abs(countPlace.center().y() - costPlace.center().y()), 4) << "the two halves side by side";
      // At 720 the count field has to start beyond 352, at 1280 beyond 632.
      EXPECT_GT(countPlace.left(), c.width / 2 - 8) << "the stock cells take the right half";
    } else {
      EXPECT_LE(countLabel.bottom(), countPlace.top()) << "above its value";
      EXPECT_GT(countPlace.top(), costPlace.bottom()) << "money cells above the stock cells";
      // Twice as wide as "เดิม" and "ต่าง" beside it.
      EXPECT_NEAR(countPlace.width(), 2 * caption(made.get(), "เดิม")->width() + 8, 12);
    }
    EXPECT_LE(placeOf(made.get(), count).bottom(), made->height()) << "nothing clipped";
  }
}

TEST_F(StockCountCardTest, AFieldTakesDigitsAndPointsOnlyAndSelectsAZeroOnATap) {
  auto made = card(390);
  QLineEdit* count = made->field(StockCountCard::counted);
  EXPECT_EQ(count->placeholderText(), "—");
  EXPECT_TRUE(count->inputMethodHints() & Qt::ImhFormattedNumbersOnly) << "the decimal keypad";
  count->setFocus();
  // The letter and the comma are dropped while the digits and the point stay, which leaves "12.5".
  QTest::keyClicks(count, "1a2,.5");
  EXPECT_EQ(count->text(), "12.5");
  EXPECT_EQ(std::get<2>(typed.back()), "12.5");
  EXPECT_EQ(sheet.counted().at("p1"), 12.5);
  // With the whole text selected, insert replaces it, so the result holds only what survives of
  // "3x4".
  count->selectAll();
  count->insert("3x4");
  EXPECT_EQ(count->text(), "34") << "a paste drops what is not a digit";

  count->setText("0");
  // Moving the cursor also clears any selection, so the one found after the click was made by the
  // click.
  count->setCursorPosition(1);
  QTest::mouseClick(count, Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(count->selectedText(), "0");
  // Ends in a zero but is not a lone zero, so the tap must leave it unselected.
  count->setText("10");
  count->deselect();
  QTest::mouseClick(count, Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(count->selectedText().isEmpty());
}

TEST_F(StockCountCardTest, TheCellsShowTheSheetAndAFieldBeingTypedKeepsItsText) {
  auto made = card(1280);
  EXPECT_EQ(made->field(StockCountCard::cost)->text(), "12");
  EXPECT_EQ(made->field(StockCountCard::price)->text(), "20");
  EXPECT_TRUE(made->field(StockCountCard::counted)->text().isEmpty());
  EXPECT_EQ(caption(made.get(), "66.7%") != nullptr, true) << "(20 - 12) / 12";
  EXPECT_NE(caption(made.get(), "10 ขวด"), nullptr);
  // The empty count field shows the same dash as its placeholder, but caption looks only through
  // ElidedLabel children, so the match is a real label.
  EXPECT_NE(caption(made.get(), "—"), nullptr) << "no difference without a count";

  sheet.setCounted("p1", "12");
  sheet.setCountedBy("p1", "บี");
  // The sheet was changed directly, not through the card, so the card is told to reread it before
  // the cells are checked.
  made->refresh();
  made->syncFields();
  EXPECT_EQ(made->field(StockCountCard::counted)->text(), "12");
  EXPECT_NE(caption(made.get(), "+2"), nullptr);
  EXPECT_NE(caption(made.get(), "โดย บี"), nullptr);

  QLineEdit* count = made->field(StockCountCard::counted);
  count->setFocus();
  // Half-typed text with the value 12. Rewriting it as "12" would take away the point while
  // someone is on the way to 12.5.
  count->setText("12.");
  made->syncFields();
  EXPECT_EQ(count->text(), "12.") << "reads as the sheet's 12";
  // Now the sheet holds no count that "12." could stand for, so the sync clears the field even
  // though it was being typed in.
  sheet.forget("p1");
  made->syncFields();
  EXPECT_TRUE(count->text().isEmpty()) << "a save empties the count field";
}

}  // namespace
}  // namespace tamberlo

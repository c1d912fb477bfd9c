/*
 * Runs the expenses page and its editor sheet against the real expense store, with preferences and
 * cloud supplied by the test world. The fixture mounts the page and waits for the store's first
 * pull; a test then opens the editor, fills fields by object name, saves, and checks the notice,
 * the store's rows and the summary cards. Tests that need earlier expenses write them to the
 * preferences as JSON before the page is opened. The sheet is also built alone, with a save
 * callback that completes at once, to check how it shows amounts and days. A parameterized suite
 * saves pictures of the page at two window sizes.
 */
#include "features/admin/bookkeeping/admin_expenses_page.hpp"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "app/shop_services_composition.hpp"
#include "core/pref_keys.hpp"
#include "features/admin/bookkeeping/expense_list.hpp"
#include "tests/features/admin/back_office_tax_world.hpp"
#include "tests/support/shown_dialog_texts.hpp"

namespace tamberlo {
namespace {

using testing::BackOfficeTaxWorld;

// One instant serves as both payment and creation time, so age comparisons give the same answer
// whichever of the two is used.
ShopExpense kept(std::string id, DateTime at, double amount = 150) {
  ShopExpense expense;
  expense.id = std::move(id);
  expense.storeId = BackOfficeTaxWorld::kShop;
  expense.title = "ค่าไฟเดือนนี้";
  expense.amount = amount;
  expense.spentAt = at;
  expense.createdAt = at;
  expense.category = ExpenseCategory::utilities;
  expense.actor = "แก้ว";
  return expense;
}

class ExpensesPageTest : public ::testing::Test {
 protected:
  AdminExpensesPage* open() {
    page = new AdminExpensesPage(w.expensesPage());
    w.harness.mount(page);
    // lastPull() stays empty until a pull has been recorded, so a test starts only after that and
    // not in the middle of loading.
    w.settleUntil([this] { return w.hub.expenseStoreProvider().lastPull().has_value(); });
    return page;
  }
  // Null when no sheet is in the window, so it serves both as a handle and as the check for open
  // or closed.
  ExpenseEditorSheet* editor() { return w.harness.window().findChild<ExpenseEditorSheet*>(); }

  BackOfficeTaxWorld w;
  AdminExpensesPage* page = nullptr;
};

TEST_F(ExpensesPageTest, AnExpenseTheStoreRefusesShowsWhyAndTheEditorStaysOpen) {
  // The shop already holds its newest 2000, all later than the new one.
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  // Fills the shop exactly to the cap; one row fewer would leave room for the new expense.
  for (int i = 0; i < static_cast<int>(ExpenseStore::kCapPerShop); ++i) {
    rows.push_back(kept("e" + std::to_string(i), DateTime::utc(2026, 3, 4, 10)).toJson());
  }
  // Has to come before open(), so that the rows are there when the store loads.
  ASSERT_TRUE(w.prefs.setString(pref_keys::kExpenses, rows.dump()));
  open();
  page->openEditor();
  w.settleFor(3);
  ASSERT_TRUE(editor());
  w.type("expense-title", "ค่าน้ำแข็ง");
  w.type("expense-amount", "45");
  // 1 March is earlier than the 4 March of the stored rows, which makes the new expense the one
  // beyond the cap.
  editor()->pickDay({2026, 3, 1});
  w.click("expense-save");
  EXPECT_EQ(w.noticeText(), ExpenseStore::kTooOld);
  ASSERT_TRUE(editor()) << "the editor stays open with what was typed";
  EXPECT_EQ(w.find<QLineEdit>("expense-title")->text(), "ค่าน้ำแข็ง");
  EXPECT_EQ(w.find<QPushButton>("expense-save")->text(), "บันทึก");
}

TEST_F(ExpensesPageTest, ANewExpenseRecordsTheStaffNameAndTheBandAddsUpTheCards) {
  open();
  page->openEditor();
  w.settleFor(3);
  // A title of one space counts as missing.
  w.type("expense-title", " ");
  w.click("expense-save");
  EXPECT_EQ(w.noticeText(), "ใส่หัวข้อรายการ");
  w.type("expense-title", "ค่าขนส่ง");
  // Text that is not a number gets the same message as an amount of zero.
  w.type("expense-amount", "1.2.3");
  w.click("expense-save");
  EXPECT_EQ(w.noticeText(), "ใส่จำนวนเงินให้มากกว่า 0");
  w.type("expense-amount", "350.5");
  w.type("expense-actor", "");
  w.click("expense-save");
  // The sheet closes once the save has gone through, so the wait is for its closing and not for a
  // fixed number of rounds.
  w.settleUntil([this] { return !editor(); });
  EXPECT_FALSE(editor());
  EXPECT_EQ(w.noticeText(), "บันทึกค่าใช้จ่ายแล้ว");
  const auto rows = w.hub.expenseStoreProvider().forStore(BackOfficeTaxWorld::kShop);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].actor, "แก้ว") << "an emptied actor records the signed-in staff member";
  EXPECT_EQ(w.textOf("expense-count"), "รวม 1 รายการ");
  EXPECT_EQ(w.textOf("expense-sum"), "350.5 บาท");
  EXPECT_FALSE(w.find<QLabel>("expense-warning")->isVisible());

  // The saved expense is not rent, so the filter leaves no rows and both cards follow the filtered
  // list: from 1 and 350.5 down to 0 and 0.
  page->setCategory(ExpenseCategory::rent);
  EXPECT_EQ(w.textOf("expense-count"), "รวม 0 รายการ");
  EXPECT_EQ(w.textOf("expense-sum"), "0 บาท");
  EXPECT_TRUE(w.find<QLabel>("expense-empty")->isVisible());
}

TEST_F(ExpensesPageTest, TheEditorShowsTheAmountPlainlyAndAPickedDayKeepsTheTime) {
  // The sheet stands alone here, without a page. A fraction is padded to two decimals, 150.5 to
  // "150.50", while a whole 150 stays "150".
  ExpenseEditorSheet half(kept("a", DateTime::local(2026, 3, 5, 14, 35), 150.5), "แก้ว", w.clock,
                          [](ExpenseDraft) { return Future<void>::done(); });
  EXPECT_EQ(half.findChild<QLineEdit*>("expense-amount")->text(), "150.50");
  ExpenseEditorSheet whole(kept("b", DateTime::local(2026, 3, 5, 14, 35), 150), "แก้ว", w.clock,
                           [](ExpenseDraft) { return Future<void>::done(); });
  EXPECT_EQ(whole.findChild<QLineEdit*>("expense-amount")->text(), "150");
  whole.pickDay({2026, 3, 4});
  // Read back in local time, as it was given; in UTC the hour, and perhaps the day, would depend
  // on the machine's time zone.
  const DateTime picked = whole.spentAt().toLocal();
  EXPECT_EQ(picked.day(), 4);
  EXPECT_EQ(picked.hour(), 14);
  EXPECT_EQ(picked.minute(), 35);
}

TEST_F(ExpensesPageTest, TheDayButtonAsksForThePaymentDayInItsOwnWords) {
  open();
  page->openEditor();
  w.settleFor(3);
  ASSERT_TRUE(editor());
  w.click("expense-pick-day");
  const testing::ShownDialogTexts shown = testing::shownDialogTexts();
  EXPECT_EQ(shown.title, "เลือกวันที่จ่าย");
  EXPECT_EQ(shown.buttons, (QStringList{"ยกเลิก", "ตกลง"}));
  // Confirming must close the picker alone and not the sheet beneath it.
  w.click("pos_picker_confirm");
  EXPECT_EQ(testing::shownDialogTexts().title, "") << "the picker is closed";
  EXPECT_TRUE(editor()) << "the editor stays open";
}

class ExpensesScreens : public ::testing::TestWithParam<QSize> {};

TEST_P(ExpensesScreens, ThePage) {
  BackOfficeTaxWorld w(GetParam());
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  rows.push_back(kept("a", DateTime::utc(2026, 3, 4, 10), 1250).toJson());
  // Unlike the first row, this one has a transfer and a note, so the picture shows a row with
  // those details as well.
  ShopExpense rent = kept("b", DateTime::utc(2026, 3, 1, 3), 8000);
  rent.title = "ค่าเช่าร้านเดือนมีนาคม";
  rent.category = ExpenseCategory::rent;
  rent.payMethod = ExpensePayMethod::transfer;
  rent.note = "โอนให้เจ้าของตึก";
  rows.push_back(rent.toJson());
  ASSERT_TRUE(w.prefs.setString(pref_keys::kExpenses, rows.dump()));
  auto* page = new AdminExpensesPage(w.expensesPage());
  w.harness.mount(page);
  w.settleUntil([&] { return w.hub.expenseStoreProvider().lastPull().has_value(); });
  // The size is part of the name, as in expenses_390x844, so the runs do not overwrite each
  // other's picture.
  w.harness.savePng(QString("expenses_%1x%2").arg(GetParam().width()).arg(GetParam().height()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ExpensesScreens, ::testing::Values(QSize(390, 844), QSize(1280, 720)));

}  // namespace
}  // namespace tamberlo

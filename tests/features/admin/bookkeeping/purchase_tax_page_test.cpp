/*
 * Runs the purchase tax page, its list model and its form dialog against the real store of the
 * test world. Entries reach the store either through upsert, before the page is opened, or through
 * the form, whose draft is checked, stored and only then listed. Write failures are switched on in
 * the in-memory preferences to show that a refused save or removal leaves both form and list as
 * they were. The VAT and sign rules are tested on dialogs built without a page, which need no more
 * than a rate. A parameterized suite checks the form's size limits and saves pictures.
 */
#include "features/admin/bookkeeping/admin_purchase_tax_page.hpp"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListView>
#include <QTest>

#include "app/shop_services_composition.hpp"
#include "features/admin/bookkeeping/purchase_tax_form_dialog.hpp"
#include "features/admin/bookkeeping/purchase_tax_list.hpp"
#include "tests/features/admin/back_office_tax_world.hpp"
#include "ui/frames/pos_form_page.hpp"
#include "ui/navigation/pos_page_openers.hpp"

namespace tamberlo {
namespace {

using testing::BackOfficeTaxWorld;

// Amounts are passed without a sign and the credit flag negates both: 100 and 7 become -100 and
// -7. The id goes into the invoice number, "pt_a" giving "IV-pt_a", which the search test relies
// on.
PurchaseTaxEntry storedEntry(std::string id, DateTime day, double exVat, double vat, bool credit = false) {
  PurchaseTaxEntry entry;
  entry.id = std::move(id);
  entry.storeId = BackOfficeTaxWorld::kShop;
  entry.invoiceDate = day;
  entry.createdAt = day;
  entry.supplierName = "บริษัท ผักสด จำกัด";
  entry.supplierTaxId = "0105551234567";
  entry.invoiceNo = "IV-" + entry.id;
  entry.branchCode = "00000";
  entry.amountExVat = credit ? -exVat : exVat;
  entry.vatAmount = credit ? -vat : vat;
  entry.isCreditNote = credit;
  return entry;
}

class PurchaseTaxPageTest : public ::testing::Test {
 protected:
  AdminPurchaseTaxPage* open() {
    // The store is loaded before the page is built, so the first list the page shows is already
    // complete.
    w.harness.waitFor(w.hub.purchaseTaxStoreProvider().hydrate());
    page = new AdminPurchaseTaxPage(w.purchaseTaxPage());
    w.harness.mount(page);
    w.settleFor(3);
    return page;
  }
  void store(const std::vector<PurchaseTaxEntry>& entries) {
    // Each upsert is awaited before the next, so the entries arrive in the order given.
    for (const auto& entry : entries) w.harness.waitFor(w.hub.purchaseTaxStoreProvider().upsert(entry));
    w.settleFor(3);
  }
  // Null when no form is in the window; the tests read this as closed.
  PurchaseTaxFormDialog* form() { return w.harness.window().findChild<PurchaseTaxFormDialog*>(); }
  QString notice() { return w.noticeText(); }

  BackOfficeTaxWorld w;
  AdminPurchaseTaxPage* page = nullptr;
};

TEST_F(PurchaseTaxPageTest, ARefusedDraftKeepsTheFormOpenWithWhatWasTypedAndAStoredOneClosesIt) {
  open();
  w.click("purchase-tax-add");
  ASSERT_TRUE(form());
  EXPECT_EQ(w.find<QLineEdit>("purchase-tax-branch")->text(), "00000");
  EXPECT_FALSE(w.find<QWidget>("purchase-tax-delete")) << "no delete for a new document";
  // An amount alone is not enough: the missing supplier is what the notice names.
  w.type("purchase-tax-amount-ex-vat", "1000");
  w.click("purchase-tax-save");
  EXPECT_EQ(notice(), "ใส่ชื่อผู้ขาย / ผู้ให้บริการ");
  ASSERT_TRUE(form()) << "the draft is not lost";
  EXPECT_EQ(w.find<QLineEdit>("purchase-tax-amount-ex-vat")->text(), "1000");

  // The spaces around the name are there to be trimmed; the stored entry is compared without them.
  w.type("purchase-tax-supplier", "  ร้านวัสดุ  ");
  // With all three amounts at 0 the document has no value and is refused. The automatic VAT
  // survives this step: the 200 typed later is stored with a VAT of 14.
  for (const char* field : {"purchase-tax-amount-ex-vat", "purchase-tax-vat", "purchase-tax-amount-non-vat"}) {
    w.type(field, "0");
  }
  w.click("purchase-tax-save");
  EXPECT_EQ(notice(), "ใส่มูลค่าอย่างน้อยหนึ่งช่อง");
  ASSERT_TRUE(form());

  w.type("purchase-tax-amount-ex-vat", "200");
  // A blank branch is accepted and stored as "00000", the same value a new form starts with.
  w.type("purchase-tax-branch", " ");
  // From here the draft is valid and only the write fails, so the notice comes from the store and
  // not from the checks on the fields.
  w.memoryPrefs.failWrites(true);
  w.click("purchase-tax-save");
  EXPECT_EQ(notice(), "บันทึกภาษีซื้อไม่สำเร็จ กรุณาลองใหม่");
  ASSERT_TRUE(form()) << "a store failure keeps the draft too";
  EXPECT_TRUE(w.hub.purchaseTaxProvider().value().empty()) << "nothing unstored is listed";
  // The failed save must not leave an entry counted as pending either.
  EXPECT_EQ(w.hub.purchaseTaxStoreProvider().pendingCount(), 0u);
  w.memoryPrefs.failWrites(false);

  // Nothing is typed again: the draft kept in the form is good enough to be saved as it stands.
  w.click("purchase-tax-save");
  EXPECT_EQ(notice(), "บันทึกภาษีซื้อแล้ว");
  EXPECT_FALSE(form()) << "closed once stored";
  const auto& entries = w.hub.purchaseTaxProvider().value();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].supplierName, "ร้านวัสดุ");
  EXPECT_EQ(entries[0].branchCode, "00000");
  EXPECT_TRUE(entries[0].id.starts_with("pt_"));
  // The prefix "pt_" and eight more characters.
  EXPECT_EQ(entries[0].id.size(), 11u);
  // 200 × 0.07, worked out by the form.
  EXPECT_EQ(entries[0].vatAmount, 14.0);
}

// A tap on an amount (and on a tax id that reads 0) selects it, so typing
// replaces it instead of giving "01000"; fields side by side line up.
TEST_F(PurchaseTaxPageTest, ATapLetsTypingReplaceAZeroAndFieldsSideBySideLineUp) {
  open();
  w.click("purchase-tax-add");
  ASSERT_TRUE(form());
  struct Case {
    const char* field;
    const char* typed;
  };
  // The tax id is compared as text, so its leading zero has to survive: "0105" must not turn into
  // "105".
  for (const Case& c : {Case{"purchase-tax-amount-ex-vat", "1000"}, Case{"purchase-tax-vat", "50"},
                        Case{"purchase-tax-amount-non-vat", "25"}, Case{"purchase-tax-tax-id", "0105"}}) {
    auto* field = w.find<QLineEdit>(c.field);
    ASSERT_TRUE(field) << c.field;
    field->setText("0");
    w.harness.click(field);
    // Real key events are needed here; setText would replace the zero whether or not the tap had
    // selected it.
    QTest::keyClicks(field, c.typed);
    EXPECT_EQ(field->text(), c.typed) << c.field;
  }
  // Fields may sit in different parent widgets, so their tops are compared in the form's
  // coordinates and not by their own y().
  const auto topOf = [&](const char* name) { return w.find<QWidget>(name)->mapTo(form(), QPoint()).y(); };
  EXPECT_EQ(topOf("purchase-tax-invoice-no"), topOf("purchase-tax-branch"));
  EXPECT_EQ(w.find<QWidget>("purchase-tax-invoice-no")->height(), w.find<QWidget>("purchase-tax-branch")->height());
  EXPECT_EQ(topOf("purchase-tax-date"), topOf("purchase-tax-tax-id"));
  EXPECT_EQ(w.find<QWidget>("purchase-tax-date")->height(), w.find<QWidget>("purchase-tax-tax-id")->height());
  w.harness.savePng("purchase_tax_form");
  EXPECT_EQ(PurchaseTaxListModel::badgeIconOf(true), MaterialIcon("receipt"));
  EXPECT_EQ(PurchaseTaxListModel::badgeIconOf(false), MaterialIcon("receipt_long"));
}

TEST_F(PurchaseTaxPageTest, ARefusedRemovalSaysSoAndTheDocumentStaysListed) {
  store({storedEntry("pt_a", DateTime::utc(2026, 3, 2), 100, 7)});
  open();
  // The refused pass has to come first: it leaves the document in place for the second pass, which
  // removes it.
  for (const bool refused : {true, false}) {
    w.memoryPrefs.failWrites(refused);
    page->edit(w.hub.purchaseTaxProvider().value().front());
    w.settleFor(3);
    w.click("purchase-tax-delete");
    // Removal happens only after the confirming dialog is answered, and answer() returns false if
    // that dialog or its button is not there.
    ASSERT_TRUE(w.answer("purchase-tax-delete-dialog", "ลบ"));
    EXPECT_EQ(notice(), refused ? "บันทึกข้อมูลในเครื่องไม่สำเร็จ" : "ลบรายการแล้ว");
    EXPECT_EQ(w.hub.purchaseTaxProvider().value().size(), refused ? 1u : 0u);
  }
}

TEST_F(PurchaseTaxPageTest, TheFormWorksOutTheVatAndSignsTheAmountsByTheSwitch) {
  struct Case {
    const char* typed;
    QString vat;
  };
  // A thousands comma is ignored, so "1,000" gives 70. 10.05 × 0.07 is 0.7035, rounded to 0.70 and
  // shown without the trailing zero. Text that is no number counts as 0.
  for (const Case& c : {Case{"1000", "70"}, Case{"1,000", "70"}, Case{"10.05", "0.7"}, Case{"abc", "0"}}) {
    PurchaseTaxFormDialog dialog({.vatRate = 0.07});
    dialog.findChild<QLineEdit*>("purchase-tax-amount-ex-vat")->setText(c.typed);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("purchase-tax-vat")->text(), c.vat) << c.typed;
  }
  PurchaseTaxFormDialog dialog({.vatRate = 0.07});
  auto* exVat = dialog.findChild<QLineEdit*>("purchase-tax-amount-ex-vat");
  auto* vat = dialog.findChild<QLineEdit*>("purchase-tax-vat");
  auto* autoVat = dialog.findChild<QCheckBox*>("purchase-tax-auto-vat");
  exVat->setText("100");
  vat->setText("8");
  EXPECT_FALSE(autoVat->isChecked()) << "a VAT typed by hand turns the automatic VAT off";
  // With the automatic VAT off, a new base leaves the 8 typed by hand alone.
  exVat->setText("200");
  EXPECT_EQ(vat->text(), "8");
  // Switching it back on works the VAT out at once from the current base, 200 × 0.07 = 14, without
  // another edit.
  autoVat->setChecked(true);
  EXPECT_EQ(vat->text(), "14");

  dialog.findChild<QLineEdit*>("purchase-tax-amount-non-vat")->setText("50");
  dialog.findChild<QCheckBox*>("purchase-tax-credit-note")->setChecked(true);
  // The fields hold plain amounts even for a credit note; the sign is put on by signedTotal() and
  // draft(). Here 100 + 7 + 50 gives -157.
  exVat->setText("100");
  vat->setText("7");
  EXPECT_EQ(dialog.signedTotal(), -157.0);
  const PurchaseTaxEntry credit = dialog.draft();
  EXPECT_EQ(credit.amountExVat, -100.0);
  EXPECT_EQ(credit.vatAmount, -7.0);
  EXPECT_EQ(credit.amountNonVat, -50.0);
  // The sign typed is dropped before the switch sets its own, so -100 on a credit note does not
  // turn into +100.
  exVat->setText("-100");
  EXPECT_EQ(dialog.draft().amountExVat, -100.0) << "a credit note is negative whatever was typed";
  // The field still reads "-100" at this point; the switch alone makes the draft positive.
  dialog.findChild<QCheckBox*>("purchase-tax-credit-note")->setChecked(false);
  EXPECT_EQ(dialog.draft().amountExVat, 100.0) << "an ordinary document is positive whatever was typed";

  PurchaseTaxFormDialog existing(
      {.document = storedEntry("pt_old", DateTime::utc(2026, 3, 2), 100, 7, true), .vatRate = 0.07});
  // The entry is stored as -100 and -7, yet the fields show the amounts without a sign and the
  // switch carries it. Only the total at the foot is signed.
  EXPECT_EQ(existing.findChild<QLineEdit*>("purchase-tax-amount-ex-vat")->text(), "100");
  EXPECT_EQ(existing.findChild<QLineEdit*>("purchase-tax-vat")->text(), "7");
  EXPECT_TRUE(existing.findChild<QCheckBox*>("purchase-tax-credit-note")->isChecked());
  // Off for a stored document, so opening it does not replace the VAT it was stored with.
  EXPECT_FALSE(existing.findChild<QCheckBox*>("purchase-tax-auto-vat")->isChecked());
  EXPECT_EQ(existing.findChild<QLabel*>("purchase-tax-form-total")->text(), "-107");
}

TEST_F(PurchaseTaxPageTest, CreditNotesLowerTheTotalsAndTheExportNamesThePeriod) {
  store({storedEntry("pt_a", DateTime::utc(2026, 3, 1), 1000, 70),
         storedEntry("pt_b", DateTime::utc(2026, 3, 3), 100, 7, true),
         storedEntry("pt_feb", DateTime::utc(2026, 2, 27), 500, 35)});
  open();
  // The February document lies outside the period, which leaves 1000 - 100 = 900 and 70 - 7 = 63.
  EXPECT_EQ(w.textOf("purchase-tax-total"), "2 รายการ · ฐานภาษี 900 · VAT 63");
  EXPECT_EQ(w.textOf("purchase-tax-period-summary"), "วันที่เอกสาร · 01/03/2026 – 05/03/2026");
  // Row 1 is the credit note pt_b: -100 - 7 = -107.
  EXPECT_EQ(page->model()->data(page->model()->index(1), PurchaseTaxListModel::totalRole).toString(), "-107");
  EXPECT_TRUE(page->model()->data(page->model()->index(1), PurchaseTaxListModel::negativeRole).toBool());

  // Lower case on purpose: the search has to match the invoice number "IV-pt_a" regardless of
  // case.
  w.type("purchase-tax-search", "iv-pt_a");
  EXPECT_EQ(page->model()->rowCount(), 1);
  w.type("purchase-tax-search", "nothing");
  EXPECT_EQ(w.textOf("purchase-tax-empty"), "ไม่มีรายการภาษีซื้อที่ตรงกับช่วงวันที่และคำค้น");
  w.harness.waitFor(page->exportCsv());
  EXPECT_EQ(notice(), "ไม่มีรายการภาษีซื้อที่ตรงกับตัวกรอง");
  // Cancelled downloads are recorded too, so an empty list proves that no file was ever offered.
  EXPECT_TRUE(w.downloads.empty()) << "no CSV built";

  w.type("purchase-tax-search", "");
  w.reports.reportPeriod().set(ReportPeriod::allTime());
  w.settleFor(2);
  // Without period limits the February document is listed as well.
  EXPECT_EQ(page->model()->rowCount(), 3);
  // A cancelled save still records the proposed name, which carries "all" in place of dates.
  w.saveAnswer = false;
  w.harness.waitFor(page->exportCsv());
  ASSERT_EQ(w.downloads.size(), 1u);
  EXPECT_EQ(w.downloads[0].first, "purchase-tax-all.csv");
  // Compared with the success text and not with an empty notice, because an earlier notice may
  // still be showing.
  EXPECT_NE(notice(), "Export ภาษีซื้อแล้ว 3 รายการ") << "no notice after a cancel";
  w.saveAnswer = true;
  w.harness.waitFor(page->exportCsv());
  EXPECT_EQ(notice(), "Export ภาษีซื้อแล้ว 3 รายการ");
}

// The page and its form as the owner sees them, on a phone and on tills;
// however wide the window, the form keeps to 640 by 760 and its card to it.
class PurchaseTaxScreens : public ::testing::TestWithParam<QSize> {};

TEST_P(PurchaseTaxScreens, ThePageAndItsForm) {
  BackOfficeTaxWorld w(GetParam());
  w.harness.waitFor(w.hub.purchaseTaxStoreProvider().hydrate());
  // A base with a fraction, 2450.5 with a VAT of 171.54, puts decimals into the pictures.
  for (const auto& entry : {storedEntry("pt_a", DateTime::utc(2026, 3, 1), 1000, 70),
                            storedEntry("pt_b", DateTime::utc(2026, 3, 3), 100, 7, true),
                            storedEntry("pt_c", DateTime::utc(2026, 3, 4), 2450.5, 171.54)}) {
    w.harness.waitFor(w.hub.purchaseTaxStoreProvider().upsert(entry));
  }
  auto* page = new AdminPurchaseTaxPage(w.purchaseTaxPage());
  w.harness.mount(page);
  w.settleFor(3);
  const QString size = QString("%1x%2").arg(GetParam().width()).arg(GetParam().height());
  w.harness.savePng("purchase_tax_" + size);
  page->edit(w.hub.purchaseTaxProvider().value().front());
  w.settleFor(3);
  auto* form = w.harness.window().findChild<PurchaseTaxFormDialog*>();
  ASSERT_TRUE(form);
  EXPECT_LE(form->width(), 640);
  EXPECT_LE(form->height(), 760);
  const QWidget* card = w.harness.window().findChild<PosFormPage*>()->card();
  // Two pixels of slack; anything wider would show an empty strip of card next to the form.
  EXPECT_LE(card->width(), form->width() + 2) << "no blank card beside the form";
  // Compares two conditions: the card reaches 640 at window widths of 1024 and more, and must stay
  // below 640 on the 390 wide phone.
  EXPECT_EQ(card->width() >= 640, GetParam().width() >= 1024);
  w.harness.savePng("purchase_tax_form_" + size);
}

// 1024 by 600 is lower than the form's limit of 760, so this size also covers a form cut down by
// the window's height.
INSTANTIATE_TEST_SUITE_P(Sizes, PurchaseTaxScreens,
                         ::testing::Values(QSize(390, 844), QSize(1024, 600), QSize(1280, 720), QSize(1920, 1080)));

}  // namespace
}  // namespace tamberlo

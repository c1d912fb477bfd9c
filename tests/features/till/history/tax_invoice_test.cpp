/*
 * Checks how a tax invoice's buyer is prefilled, typed, stored and printed. The first test
 * compares the plain functions with a table of sales. The others share a fixture that books sale
 * s1, opens it from the history and lands on the buyer form, then follow the typed buyer into the
 * sale, the buyer book and the PDF, or stop at the notice about the slip printer. Saving finishes
 * later than the click, so those tests wait for a notice before they read the stores.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "features/till/history/buyer_info_page.hpp"
#include "services/bills/buyer_info.hpp"
#include "services/tax/tax_buyer_store.hpp"
#include "tests/features/till/sales_history_world.hpp"
#include "tests/support/poppler_tools.hpp"

namespace tamberlo {
namespace {

using testing::SalesHistoryWorld;

// A book entry with all the fields the form shows. The shop is left unset, so a test that stores
// the entry must set storeId first, or a lookup by shop has nothing to match.
TaxBuyer bookedBuyer() {
  TaxBuyer buyer;
  buyer.name = "บริษัท ในสมุด จำกัด";
  buyer.taxId = "0105551234567";
  buyer.address = "99 ถนนสุขุมวิท";
  buyer.branch = "สาขา 3";
  buyer.phone = "021234567";
  return buyer;
}

TEST(BuyerInfo, PrefillsFromTheBuyerTheMemberAndTheBook) {
  struct Case {
    const char* name;
    Sale sale;
    std::optional<TaxBuyer> booked;
    BuyerInfo expected;
  };
  Sale member = testing::sampleSale("m");
  member.memberName = "คุณเอ";
  member.memberPhone = "0811111111";
  Sale branch = testing::sampleSale("b");
  branch.buyerName = "บริษัท บี";
  branch.buyerAddress = "สาขา 2\n12 ถนนพระราม 4";
  Sale headOffice = testing::sampleSale("h");
  headOffice.buyerAddress = "สำนักงานใหญ่";
  Sale booked = testing::sampleSale("k");
  booked.buyerTaxId = "0105551234567";
  booked.buyerName = "ชื่อในบิล";
  const std::vector<Case> cases{
      {"member only", member, std::nullopt, {.name = "คุณเอ", .phone = "0811111111"}},
      {"branch line", branch, std::nullopt, {.name = "บริษัท บี", .address = "12 ถนนพระราม 4", .branch = "สาขา 2"}},
      {"head office alone", headOffice, std::nullopt, {.address = "สำนักงานใหญ่", .branch = "สำนักงานใหญ่"}},
      {"book fills the empty fields",
       booked,
       bookedBuyer(),
       {.name = "ชื่อในบิล",
        .taxId = "0105551234567",
        .address = "99 ถนนสุขุมวิท",
        .branch = "สาขา 3",
        .phone = "021234567"}},
  };
  for (const Case& c : cases) EXPECT_EQ(prefilledBuyerInfo(c.sale, c.booked), c.expected) << c.name;

  Sale stored = branch;
  stored.buyerTaxId = "0105550000000";
  // Values are trimmed before they are written: the two-space name counts as blank, and the padded
  // tax id replaces the stored one without its spaces.
  const Sale written = withBuyer(stored, {.name = "  ", .taxId = " 0105559999999 ", .branch = " สาขา 5 "});
  EXPECT_EQ(written.buyerName, "บริษัท บี");  // a blank never clears a stored field
  EXPECT_EQ(written.buyerTaxId, "0105559999999");
  EXPECT_EQ(written.buyerAddress, "สาขา 5");
}

class TaxInvoiceFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Sale sale = world_.bill("s1", 107);
    sale.memberName = "คุณเอ";
    world_.add(sale);
    world_.openRow(world_.openHistory(), 0);
    world_.click("sale-tax-invoice");
    // Stays null if the click did not bring up the form, which is why the tests assert it before
    // anything else.
    form_ = world_.harness.window().findChild<BuyerInfoPage*>();
  }
  void type(const char* field, const QString& text) {
    auto* edit = world_.find<QLineEdit>(field);
    ASSERT_TRUE(edit) << field;
    edit->clear();
    // Thai letters cannot be keyed through QTest; digits are.
    if (text.toLatin1() == text.toUtf8()) {
      QTest::keyClicks(edit, text);
    } else {
      edit->setText(text);
    }
  }

  SalesHistoryWorld world_;
  BuyerInfoPage* form_ = nullptr;
};

TEST_F(TaxInvoiceFlowTest, EachBuyerFieldKeepsItsCaptionWhenFilled) {
  ASSERT_TRUE(form_);
  world_.harness.advance(std::chrono::milliseconds(1));
  const std::pair<const char*, QString> fields[] = {{"buyer-tax-id", "เลขประจำตัวผู้เสียภาษีอากร"},
                                                    {"buyer-name", "ชื่อผู้ซื้อ / ชื่อบริษัท"},
                                                    {"buyer-branch", "สาขา (เช่น สำนักงานใหญ่)"},
                                                    {"buyer-address", "ที่อยู่ผู้ซื้อ"},
                                                    {"buyer-phone", "เบอร์โทรผู้ซื้อ"}};
  type("buyer-tax-id", "0105556666666");
  type("buyer-branch", "สำนักงานใหญ่");
  type("buyer-phone", "021234567");
  world_.find<QPlainTextEdit>("buyer-address")->setPlainText("1 ถนนสุขุมวิท");
  world_.harness.settle();
  for (const auto& [name, caption] : fields) {
    auto* field = world_.find<QWidget>(name);
    ASSERT_TRUE(field) << name;
    const QLabel* shown = nullptr;
    for (auto* label : form_->findChildren<QLabel*>()) {
      // The caption is found through its buddy link, not by its text, so a label tied to the wrong
      // field fails here.
      if (label->buddy() == field) shown = label;
    }
    ASSERT_TRUE(shown) << name;
    EXPECT_EQ(shown->text(), caption) << name;
    EXPECT_TRUE(shown->isVisible()) << name;
    // Label and field may have different parents, so both are mapped to the form. The caption's
    // bottom edge may touch the field's top edge but not lie below it.
    EXPECT_LE(shown->mapTo(form_, QPoint(0, shown->height())).y(), field->mapTo(form_, QPoint(0, 0)).y()) << name;
  }
}

TEST_F(TaxInvoiceFlowTest, TheSubmittedBuyerGoesOnTheSaleIntoTheBookAndOntoThePdf) {
  ASSERT_TRUE(form_);
  EXPECT_EQ(world_.find<QLineEdit>("buyer-name")->text(), "คุณเอ");
  // The field keeps the thirteen digits and drops the trailing \"-x\".
  type("buyer-tax-id", "0105556666666-x");
  EXPECT_EQ(world_.find<QLineEdit>("buyer-tax-id")->text(), "0105556666666");
  type("buyer-name", "บริษัท ทดสอบ จำกัด");
  type("buyer-branch", "สำนักงานใหญ่");
  // The answer to the save dialog must be in place before the click that asks for it.
  world_.files.answerSave(std::string("/tmp/tax-invoice.pdf"));
  world_.click("buyer-output-pdf");
  world_.settleUntil([&] { return world_.noticeText().contains("ใบกำกับ"); });

  const SaleRow sale = world_.hub.saleQueueProvider().get("s1", SalesHistoryWorld::kShop);
  EXPECT_EQ(sale->buyerName, "บริษัท ทดสอบ จำกัด");
  // No street was typed, so the branch alone makes up the stored address.
  EXPECT_EQ(sale->buyerAddress, "สำนักงานใหญ่");
  const auto booked = world_.hub.taxBuyerStoreProvider().byTaxId(SalesHistoryWorld::kShop, "0105556666666");
  ASSERT_TRUE(booked);
  EXPECT_EQ(booked->branch, "สำนักงานใหญ่");
  ASSERT_EQ(world_.files.written().size(), 1u) << world_.noticeText().toStdString();
  EXPECT_EQ(world_.files.written()[0].suggestedName, "tax-invoice-s1.pdf");
  const std::string& bytes = world_.files.written()[0].bytes;
  // The fake file store keeps the bytes as a string while the PDF reader takes unsigned bytes,
  // hence the copy.
  const std::string text = testing::pdfText(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  for (const char* part : {"s1", "ต้นฉบับ", "สำเนา", "บริษัท ทดสอบ จำกัด", "0105556666666"}) {
    EXPECT_GE(testing::occurrences(text, part), 1) << part;
  }
  testing::saveReviewPdf(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), "tax_invoice_document.pdf");
  EXPECT_EQ(world_.noticeText(), "สร้างใบกำกับภาษีแล้ว (ต้นฉบับ + สำเนา)");
}

TEST_F(TaxInvoiceFlowTest, ATaxIdInTheBookFillsTheFormFromTheTenthDigit) {
  ASSERT_TRUE(form_);
  TaxBuyer buyer = bookedBuyer();
  buyer.storeId = SalesHistoryWorld::kShop;
  // A ten-digit key lets the test stop one digit short: 010555123 finds nothing, and the added 4
  // completes 0105551234.
  buyer.taxId = "0105551234";
  auto stored = world_.hub.taxBuyerStoreProvider().upsert(buyer);
  // The entry has to be stored before typing starts, or the lookup at the tenth digit could miss
  // it.
  world_.settleUntil([&] { return stored.isDone(); });
  type("buyer-tax-id", "010555123");
  EXPECT_EQ(world_.find<QLineEdit>("buyer-name")->text(), "คุณเอ");
  // Sent straight to the field because type() would clear the nine digits first.
  QTest::keyClicks(world_.find<QLineEdit>("buyer-tax-id"), "4");
  EXPECT_EQ(world_.find<QLineEdit>("buyer-name")->text(), "บริษัท ในสมุด จำกัด");
  EXPECT_EQ(world_.find<QLineEdit>("buyer-branch")->text(), "สาขา 3");
  EXPECT_EQ(form_->hint(), "พบในสมุดผู้ขอใบกำกับ · บริษัท ในสมุด จำกัด");
  // Back at nine digits the hint goes, but the fields already filled from the book keep their
  // values.
  QTest::keyClick(world_.find<QLineEdit>("buyer-tax-id"), Qt::Key_Backspace);
  EXPECT_EQ(form_->hint(), "");
  EXPECT_EQ(world_.find<QLineEdit>("buyer-name")->text(), "บริษัท ในสมุด จำกัด");

  // The slip printer switched off: the sale is written, the notice names the settings.
  QTest::keyClick(world_.find<QLineEdit>("buyer-phone"), Qt::Key_Return);
  world_.settleUntil([&] { return !world_.noticeText().isEmpty(); });
  EXPECT_EQ(world_.noticeText(), "ยังไม่ได้เปิดเครื่องพิมพ์สลิป — ไปที่ตั้งค่าร้าน");
  EXPECT_EQ(world_.hub.saleQueueProvider().get("s1", SalesHistoryWorld::kShop)->buyerName, "บริษัท ในสมุด จำกัด");
}

}  // namespace
}  // namespace tamberlo

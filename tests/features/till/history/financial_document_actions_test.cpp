/*
 * Sends voided bills and credit notes to the A4 print dialog, a PDF file or a slip printer, and
 * reads back what arrived there. The fixture turns a plain bill into either kind of document, runs
 * one output to its end and reports the error label's text, so an empty string stands for success.
 * The world's scripted dialogs record the A4 and PDF requests, while slips travel over a real
 * loopback connection. Printer settings live in the shared hub, so a test sets them before it runs
 * an output.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

#include "features/till/history/financial_document_actions.hpp"
#include "services/bills/document_file_name.hpp"
#include "tests/features/till/sales_history_world.hpp"
#include "tests/support/loopback_slip_printer.hpp"
#include "tests/support/poppler_tools.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using testing::SalesHistoryWorld;

class FinancialDocumentActionsTest : public ::testing::Test {
 protected:
  // The receipt number is a parameter because it ends up in the suggested file name. The
  // cancellation time reuses the creation time, which keeps the document independent of the
  // running clock.
  Sale voided(const std::string& receiptNo) {
    Sale sale = world_.bill("v1", 80);
    sale.receiptNo = receiptNo;
    sale.status = SaleStatus::voided;
    sale.cancelReason = "ลูกค้าเปลี่ยนใจ";
    sale.cancelledAt = sale.createdAt;
    return sale;
  }
  // The amounts have to agree with one another: a total of -20, a line quantity of -2 and a net
  // credit of 2000 cents, which is the same 20.00 with the sign turned. The return info is what
  // marks the sale as a credit note.
  Sale creditNote(const std::string& receiptNo) {
    Sale note = world_.bill("cn1", -20);
    note.receiptNo = receiptNo;
    note.lines[0].qty = -2;
    auto info = std::make_shared<SaleReturnInfo>();
    info->sourceSaleId = "s1";
    info->sourceReceiptNo = "INV-1";
    info->reason = "สินค้าชำรุด";
    info->creditNetCents = 2000;
    note.returnInfo = info;
    return note;
  }
  // Runs one output to its end and answers the error text shown, if any.
  QString run(const Sale& sale, FinancialDocumentOutput output) {
    // The actions object lives until the wait is over, as the running output and the label both
    // belong to it.
    FinancialDocumentActions actions(world_.services().documents, sale, true);
    world_.harness.waitFor(actions.output(output));
    // isHidden() reports the label's own flag. isVisible() would not do, because it is also false
    // when no parent window has been shown.
    return actions.errorLabel()->isHidden() ? QString() : actions.errorLabel()->text();
  }
  static std::string textOf(const std::string& bytes) {
    return testing::pdfText(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }

  SalesHistoryWorld world_;
};

TEST_F(FinancialDocumentActionsTest, A4AndPdfCarryBothCopiesUnderASafeFileName) {
  EXPECT_EQ(run(voided("INV-0007"), FinancialDocumentOutput::a4), "");
  ASSERT_EQ(world_.printDialog.requests.size(), 1u);
  const auto& printed = world_.printDialog.requests[0];
  EXPECT_EQ(printed.setup.documentName, "cancelled-bill-INV-0007.pdf");
  EXPECT_EQ(printed.setup.pageWidthMm, 210);
  EXPECT_EQ(printed.setup.pageHeightMm, 297);
  EXPECT_EQ(printed.setup.marginMm, 20);
  const std::string cancelled = testing::pdfText(printed.pdf);
  for (const char* part : {"INV-0007", "ต้นฉบับ", "สำเนา"}) EXPECT_GE(testing::occurrences(cancelled, part), 1) << part;
  testing::saveReviewPdf(printed.pdf, "cancelled_bill_document.pdf");

  // The answer is queued before the output runs, since the save dialog takes it during the run.
  world_.files.answerSave(std::string("/tmp/credit-note.pdf"));
  EXPECT_EQ(run(creditNote("CN/2026\\07\n"), FinancialDocumentOutput::pdf), "");
  ASSERT_EQ(world_.files.written().size(), 1u);
  // The slash, the backslash and the line break in the receipt number each become one underscore,
  // so CN/2026\07 and its newline give CN_2026_07_.
  EXPECT_EQ(world_.files.written()[0].suggestedName, "credit-note-CN_2026_07_.pdf");
  const std::string note = textOf(world_.files.written()[0].bytes);
  for (const char* part : {"CN/2026", "ต้นฉบับ", "สำเนา"}) EXPECT_GE(testing::occurrences(note, part), 1) << part;

  // Leaving the save dialog without a file counts as a choice of the user, so no error text
  // appears.
  world_.files.answerSave(testing::ScriptedFileDialogs::Cancel{});
  EXPECT_EQ(run(creditNote("CN-2"), FinancialDocumentOutput::pdf), "");
}

TEST_F(FinancialDocumentActionsTest, RefusalsShowBelowTheButtons) {
  struct Case {
    const char* name;
    Sale sale;
    std::optional<PrinterLinkType> printer;  // none: not enabled
    FinancialDocumentOutput output;
    QString error;
  };
  // Left active and without return info, so it is refused for what it is, before a printer
  // matters.
  Sale active = world_.bill("a1");
  const std::vector<Case> cases{
      {"an active bill", active, std::nullopt, FinancialDocumentOutput::a4,
       "ดำเนินการไม่สำเร็จ: ไม่ใช่เอกสารคืนสินค้าหรือยกเลิกบิล"},
      {"no slip printer", voided("V-1"), std::nullopt, FinancialDocumentOutput::slip,
       "ดำเนินการไม่สำเร็จ: เปิดใช้งานเครื่องพิมพ์สลิปในอุปกรณ์เชื่อมต่อก่อน"},
      {"a Bluetooth printer", voided("V-1"), PrinterLinkType::bluetooth, FinancialDocumentOutput::slip,
       "ดำเนินการไม่สำเร็จ: เครื่องพิมพ์สลิปนี้รองรับ USB / LAN หรือเลือกพิมพ์ A4"},
  };
  for (const Case& c : cases) {
    ShopSettings settings = world_.hub.shopSettingsProvider.value();
    // Set anew for each case because the hub keeps its settings from one round to the next. The
    // link type is left alone when the case has no printer.
    settings.slipPrinter.device.enabled = c.printer.has_value();
    if (c.printer) settings.slipPrinter.device.linkType = *c.printer;
    world_.hub.shopSettingsProvider.set(settings);
    EXPECT_EQ(run(c.sale, c.output), c.error) << c.name;
  }
  // The literal is split after \x7f because a hex escape takes in all hex digits that follow, and
  // the next letter, d, is one. The delete character and the tab are replaced like the slashes.
  EXPECT_EQ(documentFileName("a/b\\c\x7f"
                             "d\te"),
            "a_b_c_d_e");
}

TEST_F(FinancialDocumentActionsTest, SlipsGoToTheLanPrinterAsTwoCopies) {
  testing::LoopbackSlipPrinter printer;
  ASSERT_TRUE(printer.listening());
  ShopSettings settings = world_.hub.shopSettingsProvider.value();
  settings.slipPrinter.device.enabled = true;
  settings.slipPrinter.device.host = "127.0.0.1";
  settings.slipPrinter.device.port = printer.port();
  world_.hub.shopSettingsProvider.set(settings);

  FinancialDocumentActions actions(world_.services().documents, creditNote("CN-9"), true);
  Future<void> printing = actions.output(FinancialDocumentOutput::slip);
  // The world's clock has to move while the sockets are served, so each turn advances it. The end
  // needs both conditions: the future done and two connections closed, one per copy.
  testing::turnUntil(
      testing::printingTurn([this](std::chrono::milliseconds d) { world_.advance(static_cast<int>(d.count())); }),
      [&] { return printing.isDone() && printer.closed() == 2; });
  ASSERT_TRUE(printing.isDone());
  EXPECT_EQ(printer.closed(), 2);
  EXPECT_FALSE(printing.hasError());
  EXPECT_TRUE(actions.errorLabel()->isHidden()) << actions.errorLabel()->text().toStdString();
  // ESC @ is the ESC/POS command that initialises the printer, so it is counted once per copy. The
  // explicit length keeps the array at exactly those two bytes.
  EXPECT_EQ(printer.received().count(QByteArray("\x1b\x40", 2)), 2);
  EXPECT_FALSE(printer.received().contains(QByteArray("\x1b\x70", 2)));  // the drawer stays shut
}

}  // namespace
}  // namespace tamberlo

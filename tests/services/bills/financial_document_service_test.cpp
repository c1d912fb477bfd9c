/*
 * Checks how credit notes and voided bills are put out as a slip, an A4 print or a PDF file.
 * Settings, printer failures and the answer of the save dialog are set first, then run passes one
 * document through a new service and waits for the result. The three recorders show which way the
 * document went and that the others stayed unused.
 */
#include "services/bills/financial_document_service.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "platform/async/manual_scheduler.hpp"
#include "services/bills/document_file_name.hpp"
#include "tests/services/bills/recording_receipt_printer.hpp"
#include "tests/support/recording_pdf_print_dialog.hpp"
#include "tests/support/sale_queue_world.hpp"
#include "tests/support/scripted_file_dialogs.hpp"
#include "tests/support/widget_harness.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

class FinancialDocumentServiceTest : public ::testing::Test {
 protected:
  static Sale voided(const std::string& receiptNo) {
    Sale sale = testing::sampleSale("v1");
    sale.receiptNo = receiptNo;
    sale.status = SaleStatus::voided;
    sale.cancelReason = "ลูกค้าเปลี่ยนใจ";
    sale.cancelledAt = sale.createdAt;
    return sale;
  }
  // A return of two bottles: quantity and total are negative, while the credited amount in the
  // return info is a positive 2000 cents for the same 20.
  static Sale creditNote(const std::string& receiptNo) {
    Sale note = testing::sampleSale("cn1");
    note.receiptNo = receiptNo;
    note.lines[0].qty = -2;
    note.total = -20;
    auto info = std::make_shared<SaleReturnInfo>();
    info->sourceSaleId = "s1";
    info->sourceReceiptNo = "INV-1";
    info->reason = "สินค้าชำรุด";
    info->creditNetCents = 2000;
    note.returnInfo = info;
    return note;
  }
  // Changes the printer fields and the shop name on a copy of the current settings, then sets the
  // whole copy.
  void slipPrinter(bool enabled, PrinterLinkType link = PrinterLinkType::lan) {
    ShopSettings next = settings.value();
    next.shopName = "ร้านทดสอบ";
    next.slipPrinter.device.enabled = enabled;
    next.slipPrinter.device.linkType = link;
    settings.set(next);
  }
  FinancialDocumentResult run(const Sale& document, FinancialDocumentOutput output) {
    // The service is a local, so the wait for the answer has to happen in here, before it is
    // destroyed.
    FinancialDocumentService service(
        {.scheduler = loop, .printer = printer, .settings = settings, .printDialog = &printDialog, .files = &files});
    const Future<FinancialDocumentResult> answer = service.output(document, output);
    EXPECT_TRUE(testing::advanceUntilDone(loop, answer));
    return answer.get();
  }

  ManualScheduler loop;
  StateHolder<ShopSettings> settings;
  testing::RecordingReceiptPrinter printer;
  testing::RecordingPdfPrintDialog printDialog;
  testing::ScriptedFileDialogs files;
};

TEST_F(FinancialDocumentServiceTest, SlipsAreBothCopiesWithoutPaymentQrs) {
  slipPrinter(true);
  const FinancialDocumentResult printed = run(creditNote("CN-9"), FinancialDocumentOutput::slip);
  EXPECT_TRUE(printed.ok) << printed.message;
  ASSERT_EQ(printer.prints.size(), 1u);
  const auto& [sale, options] = printer.prints.front();
  EXPECT_EQ(sale.receiptNo, "CN-9");
  EXPECT_EQ(options.shopName, "ร้านทดสอบ");
  // Two copies in a fixed order, the original first. Both QR choices are passed as an explicit
  // false, as these documents don't ask for payment.
  EXPECT_EQ(options.documentCopies, (std::vector<std::string>{"ต้นฉบับ", "สำเนา"}));
  EXPECT_EQ(options.printPromptPayQr, false);
  EXPECT_EQ(options.printTransferQr, false);
  EXPECT_TRUE(printDialog.requests.empty());
  EXPECT_TRUE(files.written().empty());
}

TEST_F(FinancialDocumentServiceTest, PdfsGoToTheA4PrintOrAFileUnderASafeName) {
  testing::testApplication();  // the PDF's fonts
  // The slip printer is not enabled in this test, which shows that A4 and PDF output don't depend
  // on it.
  EXPECT_TRUE(run(voided("INV/0007"), FinancialDocumentOutput::a4).ok);
  ASSERT_EQ(printDialog.requests.size(), 1u);
  const auto& request = printDialog.requests.front();
  // The slash of the receipt number becomes an underscore, since it would otherwise split the file
  // name into a path.
  EXPECT_EQ(request.setup.documentName, "cancelled-bill-INV_0007.pdf");
  EXPECT_EQ(request.setup.pageWidthMm, 210);
  EXPECT_EQ(request.setup.pageHeightMm, 297);
  EXPECT_EQ(request.setup.marginMm, 20);
  // PDF data starts with these four bytes, so this shows that a document was made without
  // comparing its content.
  EXPECT_EQ(std::string(request.pdf.begin(), request.pdf.begin() + 4), "%PDF");

  // The dialog's answer must be ready before the run, which asks for it while writing the file.
  files.answerSave(std::string("/tmp/credit-note.pdf"));
  EXPECT_TRUE(run(creditNote("CN\\2"), FinancialDocumentOutput::pdf).ok);
  ASSERT_EQ(files.written().size(), 1u);
  EXPECT_EQ(files.written().front().title, "ดาวน์โหลด PDF");
  EXPECT_EQ(files.written().front().suggestedName, "credit-note-CN_2.pdf");
  EXPECT_EQ(files.written().front().bytes.substr(0, 4), "%PDF");
  EXPECT_TRUE(printer.prints.empty());
  // The literal is split because a hex escape takes in all hex digits that follow, and the d would
  // become part of it. The control characters are replaced like the slashes.
  EXPECT_EQ(documentFileName("a/b\\c\x7f"
                             "d\te"),
            "a_b_c_d_e");
}

TEST_F(FinancialDocumentServiceTest, RefusalsAndFailuresAnswerTheirReason) {
  struct Case {
    const char* name;
    Sale document;
    std::optional<PrinterLinkType> printer;  // none: not enabled
    std::string printerFailure;
    FinancialDocumentOutput output;
    std::string message;
  };
  const std::vector<Case> cases{
      {"an active bill", testing::sampleSale("a1"), PrinterLinkType::lan, "", FinancialDocumentOutput::slip,
       "ดำเนินการไม่สำเร็จ: ไม่ใช่เอกสารคืนสินค้าหรือยกเลิกบิล"},
      {"no slip printer", voided("V-1"), std::nullopt, "", FinancialDocumentOutput::slip,
       "ดำเนินการไม่สำเร็จ: เปิดใช้งานเครื่องพิมพ์สลิปในอุปกรณ์เชื่อมต่อก่อน"},
      {"a Bluetooth printer", voided("V-1"), PrinterLinkType::bluetooth, "", FinancialDocumentOutput::slip,
       "ดำเนินการไม่สำเร็จ: เครื่องพิมพ์สลิปนี้รองรับ USB / LAN หรือเลือกพิมพ์ A4"},
      {"a printer that fails", voided("V-1"), PrinterLinkType::lan, "กระดาษหมด", FinancialDocumentOutput::slip,
       "ดำเนินการไม่สำเร็จ: กระดาษหมด"},
  };
  for (const Case& c : cases) {
    // Without a link type the printer is switched off, and LAN merely fills the field.
    slipPrinter(c.printer.has_value(), c.printer.value_or(PrinterLinkType::lan));
    // Set for each case, so an empty text also clears a failure left by an earlier one.
    printer.failure = c.printerFailure;
    const FinancialDocumentResult answer = run(c.document, c.output);
    EXPECT_FALSE(answer.ok) << c.name;
    EXPECT_EQ(answer.message, c.message) << c.name;
  }
  // The printer that fails is covered too: a print that didn't succeed is not recorded.
  EXPECT_TRUE(printer.prints.empty());
}

}  // namespace
}  // namespace tamberlo

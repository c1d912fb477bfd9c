/*
 * Issues tax invoices for stored bills through the real service and follows the buyer to the sale
 * row, the buyers' book and the paper or PDF output. Each case stores a bill in the world, calls
 * issue, and then reads the returned notices beside the row, the book and the recording doubles.
 * Saving the buyer and printing succeed or fail apart from each other, so a case checks both sides
 * even where one of them is made to fail.
 */
#include "services/bills/tax_invoice_service.hpp"

#include <gtest/gtest.h>

#include "services/tax/tax_buyer_store.hpp"
#include "tests/services/bills/bill_services_world.hpp"
#include "tests/services/bills/recording_receipt_printer.hpp"
#include "tests/support/recording_pdf_print_dialog.hpp"
#include "tests/support/scripted_file_dialogs.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

using testing::BillServicesWorld;
using InvoiceOutcome = TaxInvoiceResult::Outcome;

// Sent in with the buyer and looked up again on the row and in the book. It consists of digits, so
// the book accepts it, unlike the digitless id in the last test.
constexpr const char* kInvoiceTaxId = "0105556666666";

// The shop's bills and its buyers' book on one device, with the slip
// printer on.
class TaxInvoiceServiceTest : public ::testing::Test {
 protected:
  // The holder's value is copied, edited and set back whole. The slip printer has to be on here,
  // because with it off an issue ends in a notice pointing to the shop settings and nothing
  // prints.
  TaxInvoiceServiceTest() {
    ShopSettings next = settings.value();
    next.shopName = "ร้านทดสอบ";
    next.slipPrinter.device.enabled = true;
    settings.set(next);
  }
  // Builds a new service over the same fixture members at each call, so a later call knows of an
  // earlier one through what was stored, not through memory of the service.
  TaxInvoiceService service() {
    return TaxInvoiceService({.queue = world.queue,
                              .book = book,
                              .printer = printer,
                              .settings = settings,
                              .session = session,
                              .scheduler = world.shop.world.loop,
                              .printDialog = &printDialog,
                              .files = &files});
  }
  // The name is padded with blanks on purpose: the sale and the book are both expected to hold it
  // trimmed.
  static BuyerInfo buyer(BuyerInvoiceAction action = BuyerInvoiceAction::slip) {
    return {.name = "  บริษัท ตัวอย่าง จำกัด ",
            .taxId = kInvoiceTaxId,
            .address = "1 ถนนสุขุมวิท",
            .branch = "สำนักงานใหญ่",
            .phone = "021234567",
            .action = action};
  }
  TaxInvoiceResult issue(const std::string& id, BuyerInfo info) {
    return world.settle(service().issue({.saleId = id, .storeId = BillServicesWorld::kShop, .buyer = std::move(info)}));
  }

  // Declared first because the device, the book and the service's scheduler are taken from it.
  // Members are destroyed in reverse order, so the world outlives them.
  BillServicesWorld world;
  testing::StoreDevice& device = world.shop.world.a;
  TaxBuyerStore book{device.preferences, device.fence, device.listSync, world.shop.world.clock, device.logger};
  StateHolder<ShopSettings> settings;
  StateHolder<std::optional<StoreSession>> session{
      StoreSession{.storeId = BillServicesWorld::kShop, .storeName = "ร้านทดสอบ"}};
  testing::RecordingReceiptPrinter printer;
  testing::RecordingPdfPrintDialog printDialog;
  testing::ScriptedFileDialogs files;
};

TEST_F(TaxInvoiceServiceTest, TheBuyerGoesOnTheSaleAndIntoTheBookThenTheSlipsPrint) {
  world.stored("s1");
  ASSERT_TRUE(service().startingBuyer("s1", BillServicesWorld::kShop));

  const TaxInvoiceResult issued = issue("s1", buyer());
  EXPECT_EQ(issued.outcome, InvoiceOutcome::issued);
  EXPECT_EQ(issued.bookNotice, "");
  EXPECT_EQ(issued.notice, "พิมพ์ใบกำกับ s1 แล้ว (ต้นฉบับ + สำเนา)");
  const SaleRow sale = world.row("s1");
  EXPECT_EQ(sale->buyerName, "บริษัท ตัวอย่าง จำกัด");
  EXPECT_EQ(sale->buyerTaxId, kInvoiceTaxId);
  // The sale has the branch joined above the address with a line break, while the book keeps the
  // branch in a field of its own.
  EXPECT_EQ(sale->buyerAddress, "สำนักงานใหญ่\n1 ถนนสุขุมวิท");
  const std::optional<TaxBuyer> booked = book.byTaxId(BillServicesWorld::kShop, kInvoiceTaxId);
  ASSERT_TRUE(booked);
  EXPECT_EQ(booked->name, "บริษัท ตัวอย่าง จำกัด");
  EXPECT_EQ(booked->branch, "สำนักงานใหญ่");
  ASSERT_EQ(printer.prints.size(), 1u);
  EXPECT_EQ(printer.prints.front().first.buyerTaxId, kInvoiceTaxId) << "the slips carry the buyer";
  // One print call carries both labels, so the count of one above still means an original and a
  // copy.
  EXPECT_EQ(printer.prints.front().second.documentCopies, (std::vector<std::string>{"ต้นฉบับ", "สำเนา"}));

  // The next invoice of a sale with that tax id starts from the book.
  world.stored("s2", [](Sale& bill) { bill.buyerTaxId = kInvoiceTaxId; });
  // The bill s2 is given a tax id but no phone, so the phone found here comes from the book entry
  // that the invoice for s1 wrote.
  const std::optional<BuyerInfo> again = service().startingBuyer("s2", BillServicesWorld::kShop);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->phone, "021234567");
}

TEST_F(TaxInvoiceServiceTest, PdfsGoToTheA4PrintOrAFile) {
  testing::testApplication();  // the PDF's fonts
  world.stored("INV/1");
  EXPECT_EQ(issue("INV/1", buyer(BuyerInvoiceAction::a4)).notice, "สร้างใบกำกับภาษีแล้ว (ต้นฉบับ + สำเนา)");
  ASSERT_EQ(printDialog.requests.size(), 1u);
  // The id INV/1 turns into INV_1, since a slash in a file name would be read as a folder.
  EXPECT_EQ(printDialog.requests.front().setup.documentName, "tax-invoice-INV_1.pdf");
  EXPECT_EQ(printDialog.requests.front().setup.marginMm, 20);

  // The save is scripted to fail, yet the outcome stays issued and only the notice tells of it.
  // Searching with rfind from position 0 tests for a prefix and leaves the wording of the reason
  // free.
  files.answerSave(testing::ScriptedFileDialogs::Failure{"ดิสก์เต็ม"});
  const TaxInvoiceResult saved = issue("INV/1", buyer(BuyerInvoiceAction::pdf));
  EXPECT_EQ(saved.outcome, InvoiceOutcome::issued);
  EXPECT_EQ(saved.notice.rfind("สร้างใบกำกับไม่สำเร็จ: ", 0), 0u) << saved.notice;
  EXPECT_TRUE(printer.prints.empty());
}

TEST_F(TaxInvoiceServiceTest, WhatStopsOrSpoilsAnInvoiceIsToldAndTheRestHolds) {
  world.stored("s1");
  world.stored("v1", [](Sale& bill) { bill.status = SaleStatus::voided; });
  EXPECT_FALSE(service().startingBuyer("v1", BillServicesWorld::kShop));
  EXPECT_FALSE(service().startingBuyer("missing", BillServicesWorld::kShop));
  // Issuing does not rely on the caller having asked startingBuyer first: it skips the voided bill
  // by itself and puts no tax id on the row.
  EXPECT_EQ(issue("v1", buyer()).outcome, InvoiceOutcome::skipped);
  EXPECT_FALSE(world.row("v1")->buyerTaxId);

  // The book refuses a tax id without digits: the invoice still prints,
  // and says so first.
  BuyerInfo undigited = buyer();
  undigited.taxId = "ไม่มีเลข";
  const TaxInvoiceResult issued = issue("s1", undigited);
  EXPECT_EQ(issued.outcome, InvoiceOutcome::issued);
  EXPECT_EQ(issued.bookNotice.rfind("บันทึกสมุดผู้ซื้อไม่สำเร็จ: ", 0), 0u) << issued.bookNotice;
  EXPECT_EQ(world.row("s1")->buyerTaxId, "ไม่มีเลข");
  EXPECT_EQ(printer.prints.size(), 1u);

  // The slip printer is off, or fails: the buyer is on the sale all the same.
  ShopSettings off = settings.value();
  off.slipPrinter.device.enabled = false;
  settings.set(off);
  EXPECT_EQ(issue("s1", buyer()).notice, "ยังไม่ได้เปิดเครื่องพิมพ์สลิป — ไปที่ตั้งค่าร้าน");
  off.slipPrinter.device.enabled = true;
  settings.set(off);
  printer.failure = "กระดาษหมด";
  EXPECT_EQ(issue("s1", buyer()).notice, "พิมพ์สลิปไม่สำเร็จ: กระดาษหมด");
  // Before the last two calls the row held the digitless id, so the proper one shows that each
  // buyer is stored even when no slip comes out.
  EXPECT_EQ(world.row("s1")->buyerTaxId, kInvoiceTaxId);
  // This is still the one print of the digitless invoice: a printer that is switched off is not
  // asked, and the failing one records nothing.
  EXPECT_EQ(printer.prints.size(), 1u);
}

}  // namespace
}  // namespace tamberlo

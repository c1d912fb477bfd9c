/*
 * Slip bodies are written to a canvas that records each drawing operation as a string, so these
 * tests compare the wording and order of a slip as a list, without rendering pixels. The sale,
 * shop and credit note builders supply the data; a test changes the few fields it is about before
 * the body writer runs. Blank strings and padded names are planted in the builders on purpose,
 * because trimming and fallback texts are part of what is checked. The address splitter is tested
 * on its own first, since its result shows up again in the buyer column.
 */
#include "services/print/receipts/tax_document_slips.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "services/print/receipts/buyer_address.hpp"
#include "tests/services/print/recording_slip_canvas.hpp"

namespace tamberlo {
namespace {

using testing::RecordingSlipCanvas;
using Lines = std::vector<std::string>;

// A branch is taken from the first line that has text, with or without brackets, and the brackets
// are dropped. In the last case "(สาขา 1)" comes second, after a street line, so it stays in the
// address and the branch is empty. The cases also fix that stray carriage returns, blank lines and
// outer spaces leave no entries behind.
TEST(SplitBuyerAddressAndBranchTest, BranchIsRecognisedOnTheFirstLineOnly) {
  struct Case {
    const char* address;
    BuyerAddressParts parts;
  };
  const Case cases[] = {
      {"", {{}, ""}},
      {"\r\n \n", {{}, ""}},
      {"(สำนักงานใหญ่)", {{}, "สำนักงานใหญ่"}},
      {" (สาขา 00012 บางนา) \r\n12 ถนนบางนา\n\n\nกรุงเทพฯ 10260",
       {{"12 ถนนบางนา", "กรุงเทพฯ 10260"}, "สาขา 00012 บางนา"}},
      {"สำนักงานสาขาย่อย\n99 หมู่ 1", {{"99 หมู่ 1"}, "สำนักงานสาขาย่อย"}},
      {"12 ถนนสุขุมวิท\r\r\n(สาขา 1)\n", {{"12 ถนนสุขุมวิท", "(สาขา 1)"}, ""}},
  };
  // The address is streamed into the failure message because all cases share this one assertion.
  for (const auto& c : cases) EXPECT_EQ(splitBuyerAddressAndBranch(c.address), c.parts) << c.address;
}

// The line id is the part that matters to the credit note, which looks it up in restockLineIds.
// The product id is the same for every line, so nothing here can tell lines apart by it.
CartLine line(std::string id, std::string name, double price, double qty) {
  CartLine l;
  l.lineId = std::move(id);
  l.productId = "p";
  l.name = std::move(name);
  l.unitPrice = price;
  l.qty = qty;
  return l;
}

Sale taxSale() {
  Sale sale;
  sale.receiptNo = "R-0009";
  sale.storeId = "0812223333";
  // A blank seller, not an empty one: the slip is expected to print a dash for the cashier.
  sale.soldBy = " ";
  sale.createdAt = DateTime::utc(2026, 3, 5, 23, 40);
  sale.lines = {line("l1", "น้ำดื่ม", 10, 3)};
  sale.subtotal = 30;
  sale.total = 30;
  // VAT is contained in the total: 30 × 7 / 107 = 1.96, which leaves the 28.04 printed as the
  // amount before VAT.
  sale.vatAmount = 1.96;
  sale.payments = {PaymentSplit{.method = PaymentMethod::cash, .amount = 30}};
  return sale;
}

ShopSettings taxShop() {
  ShopSettings settings;
  settings.shopName = "ร้านป้าแดง";
  settings.taxCompanyName = " บริษัท ป้าแดง จำกัด ";
  // The empty line in the middle must vanish from the seller column.
  settings.address = "12 ถนนสุขุมวิท\n\nกรุงเทพฯ";
  settings.taxId = "0105555555555";
  // With a tax id present, a blank branch prints as the head office, "(สำนักงานใหญ่)".
  settings.branchName = " ";
  settings.phone = "021234567";
  return settings;
}

// The last argument of the writer is a different shop name, so a slip that took its seller from
// there instead of from the settings would fail the comparisons.
Lines fullTaxInvoice(const Sale& sale, const ShopSettings& settings, const std::string& label = "สำเนา") {
  RecordingSlipCanvas canvas(576, 1.0);
  writeFullTaxInvoiceBody(canvas, label, sale, settings, "ร้านอื่น");
  return canvas.said();
}

TEST(FullTaxInvoiceSlipTest, SellerAndBuyerSideBySideThenTotalsWithVat) {
  Sale sale = taxSale();
  sale.buyerTaxId = "0994000000001";
  sale.memberName = "สมศรี";
  sale.memberPhone = "0891112222";
  // The branch leads the address here but is printed below the tax id, so the expected buyer
  // column shows it moved. No buyer name is set, and the member's name takes its place.
  sale.buyerAddress = "(สาขา 2)\n5 ถนนพระราม 4";
  const Lines slip = fullTaxInvoice(sale, taxShop());
  // The time is expected as stored, 23:40 on 05/03, with no hours added; the credit note below
  // does shift its times.
  EXPECT_EQ(slip, (Lines{"T ใบกำกับภาษี/ใบเสร็จรับเงิน/ใบส่งสินค้า",
                         "T สำเนา",
                         "---",
                         "P เลขที่เอกสาร | R-0009",
                         "P วันที่ | 05/03/2026",
                         "---",
                         "C ข้อมูลผู้ขาย | ข้อมูลผู้ซื้อ",
                         "C บริษัท ป้าแดง จำกัด\n12 ถนนสุขุมวิท\nกรุงเทพฯ\nเลขประจำตัวผู้เสียภาษี 0105555555555\n"
                         "(สำนักงานใหญ่)\nโทร. 021234567 | สมศรี\n5 ถนนพระราม 4\nเลขประจำตัวผู้เสียภาษี 0994000000001\n"
                         "(สาขา 2)\nโทร. 0891112222",
                         "---",
                         "T ออกแทนใบกำกับภาษีอย่างย่อ",
                         "T วันที่ 05/03/2026 23:40",
                         "P เลขที่ใบเสร็จ | R-0009",
                         "P แคชเชียร์ | —",
                         "T สมาชิก สมศรี",
                         "T เบอร์สมาชิก 0891112222",
                         "---",
                         "P รายการ | สุทธิ",
                         "---",
                         "P น้ำดื่ม 3 x 10 | 30",
                         "---",
                         "P รวม | 30",
                         "P ส่วนลด | 0",
                         "P รวมทั้งสิ้น | 30",
                         "P ก่อน VAT | 28.04",
                         "P VAT 7% | 1.96",
                         "P เงินสด | 30",
                         "---",
                         "FEED",
                         "C ................\nผู้รับเงิน | ................\nผู้รับสินค้า"}));
}

TEST(FullTaxInvoiceSlipTest, BuyerNameAndSellerBranchEdgeCases) {
  Sale memberSale = taxSale();
  memberSale.buyerTaxId = "0994000000001";
  memberSale.memberName = "สมศรี";
  // Blank is different from unset: it suppresses the name and must not fall back to the member's
  // name.
  memberSale.buyerName = " ";
  ShopSettings noTaxId = taxShop();
  noTaxId.taxId = "";
  noTaxId.taxCompanyName = "";
  // The branch is named but the tax id is empty, so it must still be left out.
  noTaxId.branchName = "สาขาบางนา";
  const Lines slip = fullTaxInvoice(memberSale, noTaxId, " ");
  // Entry 7 is the seller and buyer text: title, copy label, rule, number, date, rule and column
  // headings come before it. Adding a line above it on the slip moves this index, here and in the
  // branch check below.
  const std::string columns = slip[7];
  EXPECT_EQ(columns, "C ร้านป้าแดง\n12 ถนนสุขุมวิท\nกรุงเทพฯ\nโทร. 021234567 | เลขประจำตัวผู้เสียภาษี 0994000000001")
      << "a blank buyer name prints no name, a shop without tax id no branch";
  EXPECT_EQ(slip[1], "T ต้นฉบับ");

  ShopSettings branch = taxShop();
  branch.branchName = " สาขาบางนา ";
  EXPECT_TRUE(fullTaxInvoice(memberSale, branch)[7].find("(สาขาบางนา)") != std::string::npos);
}

// Quantities, total, VAT and payment are negative, as a return is stored, while the slip prints
// magnitudes. The net amounts in info are separate inputs in cents and are not derived from the
// lines.
Sale creditNote(bool taxDocument, PaymentMethod refund) {
  auto info = std::make_shared<SaleReturnInfo>();
  info->sourceReceiptNo = "R-0001";
  info->sourceDate = DateTime::utc(2026, 3, 1, 18, 0);
  info->reason = "สินค้าชำรุด";
  info->taxDocument = taxDocument;
  info->issuerName = "บริษัท ป้าแดง จำกัด";
  info->issuerAddress = "12 ถนนสุขุมวิท";
  info->issuerTaxId = "0105555555555";
  info->issuerBranch = "สำนักงานใหญ่";
  // Only l1 is listed, so l1 prints as returned to stock and l2 as not returned.
  info->restockLineIds = {"l1"};
  // The slip works down from these: 186.92 − 18.69 = 168.23 before this credit, and 168.23 − 37.38
  // = 130.85 as the corrected value.
  info->originalNetCents = 18692;
  info->previousCreditNetCents = 1869;
  info->creditNetCents = 3738;
  info->paymentReference = "TR-99";
  Sale sale;
  sale.receiptNo = "CN-0001";
  sale.soldBy = "แอน";
  sale.createdAt = DateTime::utc(2026, 3, 2, 3, 5);
  sale.lines = {line("l1", "แก้วน้ำ", 20, -2), line("l2", "จาน", 1000.5, -1)};
  sale.vatAmount = -71.44;
  sale.total = -1040.5;
  sale.payments = {PaymentSplit{.method = refund, .amount = -1040.5}};
  sale.returnInfo = info;
  return sale;
}

TEST(CreditNoteSlipTest, MagnitudesStockMarksAndRefundWay) {
  RecordingSlipCanvas canvas(384, 1.0);
  // Empty settings show that the seller column comes from the issuer details kept in the return
  // info, not from the shop's current settings.
  writeCreditNoteBody(canvas, "", creditNote(false, PaymentMethod::card), ShopSettings{});
  // Both times print seven hours after the stored UTC value: 03:05 becomes 10:05, and 18:00 on 1
  // March becomes 01:00 on 2 March, so the date changes too.
  EXPECT_EQ(canvas.said(), (Lines{"T ใบลดหนี้ / ใบคืนเงิน",
                                  "T ต้นฉบับ",
                                  "T ไม่ใช่เอกสารภาษี",
                                  "---",
                                  "P เลขที่เอกสาร | CN-0001",
                                  "P วันที่ | 02/03/2026 10:05",
                                  "---",
                                  "C ข้อมูลผู้ขาย | ข้อมูลผู้ซื้อ",
                                  "C บริษัท ป้าแดง จำกัด\n12 ถนนสุขุมวิท\nเลขประจำตัวผู้เสียภาษี 0105555555555\n"
                                  "(สำนักงานใหญ่) | ลูกค้าทั่วไป",
                                  "---",
                                  "T อ้างอิงบิล R-0001",
                                  "T วันที่บิลเดิม 02/03/2026 01:00",
                                  "T เหตุผล สินค้าชำรุด",
                                  "T ผู้ทำรายการ แอน",
                                  "---",
                                  "P รายการ / จำนวนคืน | ยอดคืนรวม VAT",
                                  "---",
                                  "T แก้วน้ำ × 2 ชิ้น",
                                  "P คืนเข้าสต็อก | 40.00",
                                  "T จาน × 1 ชิ้น",
                                  "P ไม่คืนสต็อก | 1,000.50",
                                  "---",
                                  "P มูลค่าเดิมก่อน VAT | 186.92",
                                  "P ลดหนี้ก่อนหน้านี้ | 18.69",
                                  "P มูลค่าก่อนลดครั้งนี้ | 168.23",
                                  "P ผลต่างลดหนี้ครั้งนี้ | 37.38",
                                  "P มูลค่าที่ถูกต้องก่อน VAT | 130.85",
                                  "P VAT ที่ลด | 71.44",
                                  "P รวมเงินคืน | 1,040.50",
                                  "T คืนผ่าน บัตร / ผู้ให้บริการ",
                                  "T อ้างอิงเงินคืน TR-99",
                                  "---",
                                  "FEED",
                                  "C ................\nผู้รับเงินคืน / ลูกค้า | ................\nผู้อนุมัติ / ผู้ขาย"}));

  // Split and custom payments are both worded as a transfer; only the card and cash refunds have
  // wording of their own.
  for (const auto& [method, way] :
       {std::pair{PaymentMethod::split, "T คืนผ่าน เงินโอน"}, std::pair{PaymentMethod::custom, "T คืนผ่าน เงินโอน"},
        std::pair{PaymentMethod::cash, "T คืนผ่าน เงินสด"}}) {
    RecordingSlipCanvas note(384, 1.0);
    writeCreditNoteBody(note, "สำเนา", creditNote(true, method), ShopSettings{});
    const Lines said = note.said();
    EXPECT_EQ(said[0], "T ใบลดหนี้");
    EXPECT_EQ(said[1], "T สำเนา");
    // The notice that this is no tax document belongs to notes with taxDocument false, together
    // with the longer title checked above.
    EXPECT_EQ(std::count(said.begin(), said.end(), "T ไม่ใช่เอกสารภาษี"), 0);
    EXPECT_EQ(std::count(said.begin(), said.end(), way), 1) << way;
  }
}

}  // namespace
}  // namespace tamberlo

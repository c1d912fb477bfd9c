/*
 * Pins the exact text that PurchaseTaxCsv::exportEntries writes: one header line, then one line
 * for each entry, joined by line feeds. The table covers number formats, quoting, credit notes and
 * cells that a spreadsheet would take for a formula.
 */
#include "services/tax/purchase_tax_csv.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

// Twelve columns. The expected rows below follow this order, so a new or moved column changes each
// of them.
constexpr const char* kPurchaseHeader =
    "วันที่,เลขที่ใบกำกับ,ชื่อผู้ขาย,เลขประจำตัวผู้เสียภาษี,สาขา,รายละเอียด,มูลค่าก่อน VAT,ภาษีซื้อ VAT,มูลค่าไม่มี VAT,"
    "รวมทั้งสิ้น,ใบลดหนี้,หมายเหตุ";

// The invoice has a time of day, 14:00, which must not show up in the date column. There is no
// total here: the exporter adds the three amounts, as in 1000 + 70 + 0 = 1070.
PurchaseTaxEntry purchase(std::string supplier, double exVat, double vat, double nonVat) {
  PurchaseTaxEntry e;
  e.id = "pt_1";
  e.storeId = "0812223333";
  e.invoiceDate = DateTime::local(2026, 3, 5, 14, 0);
  e.invoiceNo = "INV-1";
  e.supplierName = std::move(supplier);
  e.supplierTaxId = "0105556000011";
  e.branchCode = "00000";
  e.amountExVat = exVat;
  e.vatAmount = vat;
  e.amountNonVat = nonVat;
  return e;
}

TEST(PurchaseTaxCsvTest, RowsOfTheBook) {
  struct Case {
    const char* name;
    PurchaseTaxEntry entry;
    std::string row;
  };
  // Negative amounts are written as stored, and the total is -100 - 7 + 0 = -107. Being numbers,
  // they get no apostrophe, unlike the invoice number "-5" below.
  PurchaseTaxEntry credit = purchase("ร้าน ก", -100, -7, 0);
  credit.isCreditNote = true;
  credit.note = "คืนของ";
  // Text that starts with =, +, - or @ gets an apostrophe in front. Quoting comes on top of that,
  // so the supplier cell begins with a quote mark followed by the apostrophe, and its inner quotes
  // are doubled.
  PurchaseTaxEntry formulas = purchase("=HYPERLINK(\"x\")", 1, 0, 0);
  formulas.note = "+1";
  formulas.description = "@SUM(A1)";
  formulas.invoiceNo = "-5";
  const Case cases[] = {
      {"whole amounts", purchase("ร้าน ก", 1000, 70, 0),
       "05/03/2026,INV-1,ร้าน ก,0105556000011,00000,,1000,70,0,1070,ไม่,"},
      {"a half baht", purchase("ร้าน ก", 99.5, 0, 0), "05/03/2026,INV-1,ร้าน ก,0105556000011,00000,,99.50,0,0,99.50,ไม่,"},
      {"a comma", purchase("ก, ข", 1, 0, 0), "05/03/2026,INV-1,\"ก, ข\",0105556000011,00000,,1,0,0,1,ไม่,"},
      {"a quote", purchase("ร้าน \"ดี\"", 1, 0, 0),
       "05/03/2026,INV-1,\"ร้าน \"\"ดี\"\"\",0105556000011,00000,,1,0,0,1,ไม่,"},
      {"a credit note as stored", credit, "05/03/2026,INV-1,ร้าน ก,0105556000011,00000,,-100,-7,0,-107,ใช่,คืนของ"},
      {"formula cells", formulas,
       "05/03/2026,'-5,\"'=HYPERLINK(\"\"x\"\")\",0105556000011,00000,'@SUM(A1),1,0,0,1,ไม่,'+1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PurchaseTaxCsv::exportEntries({c.entry}), std::string(kPurchaseHeader) + "\n" + c.row) << c.name;
  }
}

TEST(PurchaseTaxCsvTest, AnEmptyBookIsTheHeaderAloneWithoutBomOrFinalLineFeed) {
  EXPECT_EQ(PurchaseTaxCsv::exportEntries({}), kPurchaseHeader);
  const auto two = PurchaseTaxCsv::exportEntries({purchase("ก", 1, 0, 0), purchase("ข", 2, 0, 0)});
  // rfind with position 0 can only match at the very start, so this asks whether the text begins
  // with a byte order mark.
  EXPECT_NE(two.rfind("\xEF\xBB\xBF", 0), 0u);
  EXPECT_NE(two.back(), '\n');
  // Three lines, the header and two rows, need just two line feeds.
  EXPECT_EQ(std::count(two.begin(), two.end(), '\n'), 2);
}

}  // namespace
}  // namespace tamberlo

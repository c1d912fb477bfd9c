/*
 * Checks the product CSV reader and writer with small texts, comparing whole rows or exact output.
 * The plain parse is lenient and reads a bad number as 0, while parseChecked returns rows together
 * with problems worded for the user, and gives no rows once a problem is found. An export is read
 * back to show that both directions agree, and a large text is parsed off the event loop.
 */
#include "services/catalog/csv/product_csv.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/async/manual_scheduler.hpp"
#include "platform/time/format_error.hpp"
#include "services/catalog/csv/member_csv.hpp"

namespace tamberlo {
namespace {

// The parameters follow the column order of the export header. The defaults are what the reader is
// expected to fill in for an absent column, so the unit is "ชิ้น" rather than empty, and
// hasVatGiven stays apart from hasVat to tell a stated no from no answer.
ProductCsvRow productRow(std::string name, std::string barcode = "", double price = 0, double cost = 0,
                         std::string category = "", std::string unit = "ชิ้น", double stock = 0, bool hasVat = false,
                         bool hasVatGiven = false) {
  return {std::move(name), std::move(barcode), price, cost, std::move(category), std::move(unit), stock,
          hasVat,          hasVatGiven};
}

Product csvProduct(std::string id, std::string name, double price) {
  Product product;
  product.id = std::move(id);
  product.storeId = "0812345678";
  product.name = std::move(name);
  product.price = price;
  return product;
}

// Each case compares complete rows, so a value landing in the wrong column fails as surely as a
// missing one. Columns come from the header where a name column is recognised. Otherwise cells are
// taken by position, which is why 123 in the mid-cell quote case becomes the barcode.
TEST(ProductCsvTest, ParsesThePartsCases) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<ProductCsvRow> rows;
  };
  const std::vector<Case> cases = {
      {"Thai header in export order",
       "ชื่อสินค้า,บาร์โค้ด,ราคาขาย,ต้นทุน,หมวดหมู่,หน่วย,สต็อก,มีVAT\nน้ำ,885,7,4,ดื่ม,ขวด,10,1",
       {productRow("น้ำ", "885", 7, 4, "ดื่ม", "ขวด", 10, true, true)}},
      {"byte-order mark and CRLF", "\xEF\xBB\xBFชื่อสินค้า,ราคาขาย\r\nน้ำ,7\r\n\r\n", {productRow("น้ำ", "", 7)}},
      {"quoted comma, doubled quote and line break in one cell",
       "name,price\n\"a, \"\"b\"\"\nc\",5",
       {productRow("a, \"b\"\nc", "", 5)}},
      {"quotes opening mid-cell", "a\"b\"c,123", {productRow("abc", "123")}},
      {"header maps by name", "Barcode,Name,Price\n885,น้ำ,7", {productRow("น้ำ", "885", 7)}},
      {"header without a name column is skipped, lines by position",
       "barcode,price\nน้ำ,885,7",
       {productRow("น้ำ", "885", 7)}},
      {"no header: the first line is data",
       "น้ำ,885\nขนม,886,5",
       {productRow("น้ำ", "885"), productRow("ขนม", "886", 5)}},
      {"mapped file: a key without a column is empty even with a cell there",
       "name,price\nน้ำ,7,4,หมวด",
       {productRow("น้ำ", "", 7)}},
      {"an exact alias beats an earlier column holding it",
       "product name,name,price\nx,น้ำ,7",
       {productRow("น้ำ", "", 7)}},
      {"containment when no alias is exact", "ชื่อสินค้า (ไทย),ราคาขายปลีก\nน้ำ,7", {productRow("น้ำ", "", 7)}},
      {"grouped and bad numbers",
       "name,price,cost,stock\nน้ำ,\"1,250\",abc,12.5",
       {productRow("น้ำ", "", 1250, 0, "", "ชิ้น", 12.5)}},
      {"blank lines and nameless lines are dropped", "name,price\n , \n,7\n\nน้ำ,7\n", {productRow("น้ำ", "", 7)}},
      {"an exported formula guard is dropped",
       "name,barcode,category,unit\n'=SUM(A1),'-885,' @x,'+ถุง",
       {productRow("=SUM(A1)", "-885", 0, 0, "@x", "+ถุง")}},
      {"an apostrophe before plain text stays", "name\n'quoted", {productRow("'quoted")}},
      {"empty text", "\xEF\xBB\xBF \n\n ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ProductCsv::parse(c.text), c.rows) << c.what;
}

// The words overlap: "ไม่มี VAT" contains "มี VAT" and "vat exempt" contains "vat". Looking for
// the yes words inside a cell first would turn an exempt product into a taxed one.
TEST(ProductCsvTest, ReadsVatWordsInTheirOrder) {
  struct Case {
    const char* cell;
    bool hasVat;
    bool given;
  };
  // Three outcomes fit in two flags: yes is true and true, a stated no is false and true, and a
  // dash, a blank or an unknown word is false and false.
  const std::vector<Case> cases = {
      {"Y", true, true},       {"มี", true, true},       {"VAT", true, true},         {"มี VAT", true, true},
      {"มีVAT", true, true},    {"TRUE", true, true},    {"1", true, true},           {"มีภาษีมูลค่าเพิ่ม", true, true},
      {"N", false, true},      {"ยกเว้น", false, true},  {"vat exempt", false, true}, {"ไม่มี VAT", false, true},
      {"0", false, true},      {"ไม่มีภาษี", false, true}, {"-", false, false},         {"", false, false},
      {"maybe", false, false},
  };
  for (const Case& c : cases) {
    const auto rows = ProductCsv::parse(std::string("name,vat\nน้ำ,") + c.cell);
    ASSERT_EQ(rows.size(), 1u) << c.cell;
    EXPECT_EQ(rows[0].hasVat, c.hasVat) << c.cell;
    EXPECT_EQ(rows[0].hasVatGiven, c.given) << c.cell;
  }
}

TEST(ProductCsvTest, AnUnclosedQuoteFailsTheWholeParse) {
  // The first text opens a quote after a good line, so rows already read do not rescue it. In the
  // second the closing pair counts as one escaped quote, which leaves the cell open. In the third
  // the open cell swallows the line break and runs to the end.
  for (const char* text : {"name\nน้ำ\n\"ขนม,5", "\"a\"\"", "name,price\nน้ำ,7\nx,\"1\n2"}) {
    try {
      ProductCsv::parse(text);
      ADD_FAILURE() << "no FormatError for " << text;
    } catch (const FormatError& error) {
      EXPECT_EQ(error.message(), ProductCsv::kUnclosedQuoteMessage);
    }
    EXPECT_THROW(ProductCsv::parseChecked(text), FormatError);
  }
}

TEST(ProductCsvTest, ExportsTheHeaderAndOneLinePerProduct) {
  Product water = csvProduct("p1", "น้ำ, เย็น", 7.0);
  water.barcodes = {"885", "886"};
  water.cost = 4.2;
  water.categoryName = "ดื่ม";
  water.unit = "ขวด";
  water.hasVat = true;
  Product egg = csvProduct("p2", "ไข่ \"เบอร์ 2\"", 4.5);
  // The last column has three states here: hasVat writes 1, vatExempt writes 0, and the plain
  // product with neither writes an empty cell.
  egg.vatExempt = true;
  // As doubles, 0.1 + 0.2 is not 0.3. The export is expected to write digits that read back as the
  // same double, without rounding, while 7.0 still appears as 7.
  const Product plain = csvProduct("p3", "ถุง", 0.1 + 0.2);
  const std::string text =
      ProductCsv::exportProducts({water, egg, plain}, [](const std::string& id) { return id == "p1" ? 12.0 : 0.5; });
  EXPECT_EQ(text,
            "ชื่อสินค้า,บาร์โค้ด,ราคาขาย,ต้นทุน,หมวดหมู่,หน่วย,สต็อก,มีVAT\n"
            "\"น้ำ, เย็น\",885,7,4.2,ดื่ม,ขวด,12,1\n"
            "\"ไข่ \"\"เบอร์ 2\"\"\",,4.5,0,,ชิ้น,0.5,0\n"
            "ถุง,,0.30000000000000004,0,,ชิ้น,0.5,");
}

TEST(ProductCsvTest, AnExportReadsBackUnchangedGuardedCellsIncluded) {
  std::vector<Product> products;
  // Four names begin with =, +, - and @, which a spreadsheet can take as the start of a formula.
  // The fifth needs quoting instead.
  for (const char* name : {"=HYPERLINK(\"http://x\")", "+66 ขาย", "-ลด 5", "@cmd", "ปกติ, มี \"คำพูด\"\nสองบรรทัด"}) {
    Product product = csvProduct("p" + std::to_string(products.size()), name, 12.25);
    product.barcodes = {"-0012"};
    product.categoryName = "=1+1";
    product.unit = "@กล่อง";
    product.cost = -3;
    product.hasVat = products.size() % 2 == 0;
    products.push_back(product);
  }
  const std::string text = ProductCsv::exportProducts(products, [](const std::string&) { return -2.5; });
  EXPECT_NE(text.find("'=HYPERLINK"), std::string::npos) << "formula cells are guarded";
  EXPECT_NE(text.find(",-3,"), std::string::npos) << "number cells are never guarded";
  const CheckedCsvRead<ProductCsvRow> read = ProductCsv::parseChecked(text);
  ASSERT_TRUE(read.ok());
  ASSERT_EQ(read.rows.size(), products.size());
  for (size_t i = 0; i < products.size(); ++i) {
    // hasVat is passed for both flags because a product with neither hasVat nor vatExempt exports
    // an empty VAT cell, which reads back as not given.
    EXPECT_EQ(read.rows[i], productRow(products[i].name, "-0012", 12.25, -3, "=1+1", "@กล่อง", -2.5, products[i].hasVat,
                                       products[i].hasVat));
  }
}

TEST(ProductCsvTest, TheSampleParsesToThreeRows) {
  const auto rows = ProductCsv::parse(ProductCsv::sampleCsv());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], productRow("น้ำดื่ม 600ml", "8850999000001", 7, 4, "เครื่องดื่ม", "ขวด", 100, true, true));
  EXPECT_EQ(rows[1].barcode.size(), 13u);
  EXPECT_TRUE(rows[1].barcode.starts_with("885"));
  EXPECT_EQ(rows[1].cost, 4.2);
  EXPECT_EQ(rows[2].barcode, "");
  EXPECT_TRUE(rows[2].hasVatGiven);
  EXPECT_FALSE(rows[2].hasVat);
  // Plain line feeds and no final line break match the text the export test expects.
  EXPECT_EQ(ProductCsv::sampleCsv().find('\r'), std::string::npos);
  EXPECT_FALSE(ProductCsv::sampleCsv().ends_with('\n'));
}

TEST(ProductCsvTest, TheCheckedReadNamesTheSpreadsheetRowOfABadNumber) {
  // Row 3 holds a quoted line break (one spreadsheet row over two lines of
  // text) and row 4 is blank, so the bad cost is on line 13 of the text but
  // on row 12 of the sheet.
  std::string text = "ชื่อสินค้า,ราคาขาย,ต้นทุน\nน้ำ,7,4\n\"ขนม\nกรอบ\",5,3\n\n";
  for (int row = 5; row <= 11; ++row) text += "สินค้า" + std::to_string(row) + ",10,\"1,000\"\n";
  text += "ผิด,10,สิบบาท\nท้าย,1,1";
  const CheckedCsvRead<ProductCsvRow> read = ProductCsv::parseChecked(text);
  EXPECT_TRUE(read.rows.empty());
  EXPECT_EQ(read.problems, (std::vector<std::string>{"แถวที่ 12 ช่อง ต้นทุน: \"สิบบาท\" ไม่ใช่ตัวเลข"}));
  EXPECT_EQ(ProductCsv::parse(text).size(), 11u) << "parse itself still reads the cell as 0";

  const CheckedCsvRead<ProductCsvRow> clean =
      ProductCsv::parseChecked("\xEF\xBB\xBFname,price,stock\r\na,1,2\r\nb,,\r\nc,\"1,5\",0.5");
  EXPECT_TRUE(clean.ok());
  ASSERT_EQ(clean.rows.size(), 3u);
  // Commas are dropped wherever they stand, not just between groups of three, so "1,5" is 15 and
  // not 1.5.
  EXPECT_EQ(clean.rows[2].price, 15);
}

TEST(ProductCsvTest, TheCheckedReadListsEveryBadNumberCell) {
  // Exponents are numbers, so 1e3 passes, and an empty cost is fine. NaN and Infinity are refused
  // although common number parsers take them. Row 3 has three bad cells but no name.
  const CheckedCsvRead<ProductCsvRow> read =
      ProductCsv::parseChecked("name,price,cost,stock\nb,x,1e3,NaN\n,bad,bad,bad\nc,1.2.3,,Infinity");
  EXPECT_TRUE(read.rows.empty());
  EXPECT_EQ(read.problems, (std::vector<std::string>{
                               "แถวที่ 2 ช่อง ราคาขาย: \"x\" ไม่ใช่ตัวเลข",
                               "แถวที่ 2 ช่อง สต็อก: \"NaN\" ไม่ใช่ตัวเลข",
                               "แถวที่ 4 ช่อง ราคาขาย: \"1.2.3\" ไม่ใช่ตัวเลข",
                               "แถวที่ 4 ช่อง สต็อก: \"Infinity\" ไม่ใช่ตัวเลข",
                           }))
      << "a line without a name is dropped, not checked";
}

TEST(ProductCsvTest, TheCheckedReadRefusesNumbersBeyondWhatTheRecordsTake) {
  // The limits are inclusive and apply to the size of a number whatever its sign: on row 3 the
  // price 9999999.99 and the stock -99999999 pass, while the cost -1e9 does not.
  const CheckedCsvRead<ProductCsvRow> read = ProductCsv::parseChecked(
      "name,price,cost,stock\na,10000000,1,1e308\nb,9999999.99,-1e9,-99999999\nc,1,2,100000000");
  EXPECT_TRUE(read.rows.empty());
  EXPECT_EQ(read.problems, (std::vector<std::string>{
                               "แถวที่ 2 ช่อง ราคาขาย: \"10000000\" ราคาขายต้องไม่เกิน 9,999,999.99 บาท",
                               "แถวที่ 2 ช่อง สต็อก: \"1e308\" สต็อกต้องไม่เกิน 99,999,999",
                               "แถวที่ 3 ช่อง ต้นทุน: \"-1e9\" ต้นทุนต้องไม่เกิน 9,999,999.99 บาท",
                               "แถวที่ 4 ช่อง สต็อก: \"100000000\" สต็อกต้องไม่เกิน 99,999,999",
                           }));
}

TEST(ProductCsvTest, AmountsAreKeptToTheSatangAsTheyComeIn) {
  // Price and cost are rounded to two decimals, halves away from zero, so -0.125 becomes -0.13.
  // The double nearest 1.005 lies just below it, so multiplying by 100 and rounding would give
  // 1.00; the expected 1.01 follows the written decimal.
  const CheckedCsvRead<ProductCsvRow> read = ProductCsv::parseChecked(
      "name,price,cost,stock\n"
      "a,0.30000000000000004,1e-320,0.333\n"
      "b,1.005,2.675,1.5\n"
      "c,0.004,-0.125,0");
  ASSERT_TRUE(read.ok()) << read.problems.front();
  ASSERT_EQ(read.rows.size(), 3u);
  EXPECT_EQ(read.rows[0].price, 0.3);
  EXPECT_EQ(read.rows[0].cost, 0);
  EXPECT_EQ(read.rows[0].stock, 0.333) << "a quantity is no amount";
  EXPECT_EQ(read.rows[1].price, 1.01);
  EXPECT_EQ(read.rows[1].cost, 2.68);
  EXPECT_EQ(read.rows[2].price, 0) << "below half a satang: no price, so the import skips it";
  EXPECT_EQ(read.rows[2].cost, -0.13);
}

TEST(ProductCsvTest, TheCheckedReadRefusesTextsLongerThanTheRecordsTake) {
  std::string thaiName;
  // The letter takes three bytes in UTF-8, so this name is 200 characters but 600 bytes and shows
  // that the limit counts characters.
  for (int i = 0; i < 200; ++i) thaiName += "ก";
  const std::string huge(10 << 20, 'x');
  // Row 4 goes one past the limits of barcode, category and unit with 65, 101 and 51 characters.
  // Cutting the Thai text at 51 * 3 bytes keeps whole letters. Row 5 has a number of 42 digits, of
  // which the message shows 40 and an ellipsis.
  const std::string text = "name,barcode,price,category,unit\n" + thaiName + ",,1,,\n" + huge + ",,1,,\n" + "b," +
                           std::string(65, '8') + ",1," + std::string(101, 'c') + "," + thaiName.substr(0, 51 * 3) +
                           "\nc,,\"" + std::string(41, '9') + "5\",,";
  const CheckedCsvRead<ProductCsvRow> read = ProductCsv::parseChecked(text);
  EXPECT_TRUE(read.rows.empty());
  EXPECT_EQ(read.problems, (std::vector<std::string>{
                               "แถวที่ 3 ช่อง ชื่อสินค้า: ชื่อสินค้ายาวเกิน 200 ตัวอักษร",
                               "แถวที่ 4 ช่อง บาร์โค้ด: บาร์โค้ดยาวเกิน 64 ตัวอักษร",
                               "แถวที่ 4 ช่อง หมวดหมู่: หมวดหมู่ยาวเกิน 100 ตัวอักษร",
                               "แถวที่ 4 ช่อง หน่วย: หน่วยยาวเกิน 50 ตัวอักษร",
                               "แถวที่ 5 ช่อง ราคาขาย: \"" + std::string(40, '9') + "…\" ราคาขายต้องไม่เกิน 9,999,999.99 บาท",
                           }))
      << "200 Thai letters are a name; the cells are not quoted whole";
}

TEST(ProductCsvTest, TheCheckedReadRefusesAFileOverTheImportLimit) {
  const CsvImportLimit limit{.rows = 3, .bytes = 200, .what = "สินค้า"};
  const std::string three = "name,price\na,1\nb,1\nc,1";
  EXPECT_EQ(ProductCsv::parseChecked(three, limit).rows.size(), 3u);
  const CheckedCsvRead<ProductCsvRow> four = ProductCsv::parseChecked(three + "\nd,x", limit);
  EXPECT_TRUE(four.rows.empty());
  ASSERT_FALSE(four.problems.empty());
  EXPECT_EQ(four.problems.front(), "ไฟล์มีสินค้าเกิน 3 รายการ ซึ่งเกินจำนวนที่ร้านเก็บได้");
  std::string large = "name,price\n";
  while (large.size() <= limit.bytes) large += "a,1\n";
  EXPECT_EQ(ProductCsv::parseChecked(large, limit).problems,
            (std::vector<std::string>{"ไฟล์ใหญ่เกิน 0 MB ซึ่งเกินขนาดที่นำเข้าได้"}));
  EXPECT_EQ(kProductImportLimit.tooManyRows(), "ไฟล์มีสินค้าเกิน 100,000 รายการ ซึ่งเกินจำนวนที่ร้านเก็บได้");
  EXPECT_EQ(kProductImportLimit.tooLarge(), "ไฟล์ใหญ่เกิน 32 MB ซึ่งเกินขนาดที่นำเข้าได้");
}

TEST(ProductCsvTest, ALargeCheckedReadRunsOffTheLoop) {
  ManualScheduler loop;
  std::string text = "name,price\n";
  while (text.size() < 100 * 1024) text += "สินค้า,7\n";
  auto read = ProductCsv::parseCheckedOffLoop(loop, std::make_shared<const std::string>(text));
  // Nothing has run the loop yet, so a result at this point would mean the parse was done inside
  // the call. The small text further down is expected to be ready in just that way.
  EXPECT_FALSE(read.isDone()) << "a large file is parsed on a worker";
  loop.runUntil([&] { return read.isDone(); });
  ASSERT_TRUE(read.isDone());
  EXPECT_EQ(read.get()->rows.size(), ProductCsv::parse(text).size());

  auto small = ProductCsv::parseCheckedOffLoop(loop, std::make_shared<const std::string>("name\nน้ำ"));
  ASSERT_TRUE(small.isDone());
  EXPECT_EQ(small.get()->rows.size(), 1u);
}

}  // namespace
}  // namespace tamberlo

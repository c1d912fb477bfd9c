/*
 * Reads and writes the product list as CSV text. A read splits the text into logical lines, in
 * which a quoted cell may span several physical ones, then learns from the first line which column
 * holds which key, and hands each line with a name to a callback. parse keeps every row it is
 * handed; parseChecked holds texts and numbers against their bounds and returns rows only if it
 * found no problem. An unclosed quote throws from both. Cells are decoded and encoded by
 * MemberCsv, so both lists follow the same quoting.
 */
#include "services/catalog/csv/product_csv.hpp"

#include <array>
#include <optional>

#include "core/format/spreadsheet_formula_guard.hpp"
#include "domain/models/common/entered_amount.hpp"
#include "domain/models/common/record_text.hpp"
#include "domain/models/common/text_bounds.hpp"
#include "platform/async/off_loop.hpp"
#include "platform/time/format_error.hpp"
#include "services/catalog/csv/csv_cells.hpp"
#include "services/catalog/csv/member_csv.hpp"

namespace tamberlo {
namespace {

// The values index the aliases, the export header and the column map, and they are the column
// numbers of a file without a header. A change of order has to be made in all of these, and a new
// key also raises the count below.
enum class ProductCsvKey { name, barcode, price, cost, category, unit, stock, hasVat };
constexpr size_t kProductCsvKeyCount = 8;

// Aliases per key in the order they are tried; the key's default position
// is its index.
const std::array<std::vector<std::string>, kProductCsvKeyCount> kProductCsvAliases{{
    {"ชื่อสินค้า", "ชื่อ", "name", "product"},
    {"บาร์โค้ด", "บาร์โค้ดสินค้า", "barcode", "sku"},
    {"ราคาขาย", "ราคาปลีก", "price", "sell"},
    {"ราคาต้นทุน", "ต้นทุน", "cost"},
    {"หมวดหมู่", "หมวด", "category", "cat"},
    {"หน่วยสินค้า", "หน่วย", "unit"},
    {"จำนวนคงเหลือ", "สต็อก", "stock", "คงเหลือ"},
    {"มีvat", "has_vat", "hasvat", "ภาษีมูลค่าเพิ่ม", "vat"},
}};

// Each title, lowercased, must be among its key's aliases for an export to read back: "มีVAT" is
// found as "มีvat".
const std::vector<std::string> kProductCsvHeader{"ชื่อสินค้า", "บาร์โค้ด", "ราคาขาย", "ต้นทุน",
                                                 "หมวดหมู่", "หน่วย",   "สต็อก",    "มีVAT"};

std::string_view productCsvHeaderOf(ProductCsvKey key) { return kProductCsvHeader[static_cast<size_t>(key)]; }

// Above this a checked read goes to a worker: a spreadsheet of a few hundred
// products parses in well under a loop turn.
constexpr size_t kProductCsvOffLoopBytes = 64 * 1024;

// A logical line and its row as a spreadsheet numbers it: the first line is
// 1, blank lines count, line breaks inside quotes do not.
struct ProductCsvLine {
  // A view into the text being read, which has to outlive the line.
  std::string_view text;
  int row = 0;
};

std::vector<ProductCsvLine> productCsvLogicalLines(std::string_view text) {
  std::vector<ProductCsvLine> lines;
  bool quoted = false;
  size_t start = 0;
  int row = 1;
  const auto endLine = [&](size_t end) {
    // start and row are captured by reference, so this uses their values at the moment of the
    // call.
    const std::string_view line = text.substr(start, end - start);
    if (!isBlank(line)) lines.push_back({line, row});
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      // A doubled quote inside quotes is a literal one. Both halves are passed over together, and
      // the state stays quoted.
      if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == '\n' && !quoted) {
      // The line is stored before start and row move on, or it would get the next line's number. A
      // line feed inside quotes does not come here, so the cell goes on and the row number stands
      // still.
      endLine(i);
      start = i + 1;
      ++row;
    }
  }
  // An unclosed quote would swallow every later line into one cell, so the whole text is refused.
  // parse and parseChecked let this exception through; it does not become an entry in problems.
  if (quoted) throw FormatError(ProductCsv::kUnclosedQuoteMessage);
  // The last line may have no line feed. If the text does end with one, this last piece is empty
  // and is dropped as blank.
  endLine(text.size());
  return lines;
}

bool productCsvLooksLikeHeader(const std::vector<std::string>& cells) {
  if (cells.empty()) return false;
  std::string joined;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) joined += '|';
    joined += cells[i];
  }
  joined = asciiLowerCase(joined);
  // These are fewer than the aliases: a first line of just "price,stock" is not taken for a header
  // and is read as data.
  for (const char* word : {"ชื่อ", "name", "barcode", "บาร์", "ภาษี", "มีvat"}) {
    if (joined.find(word) != std::string::npos) return true;
  }
  return false;
}

using ProductCsvColumns = std::array<std::optional<size_t>, kProductCsvKeyCount>;

// Whole matches are tried for every alias before any partial one. With the cells "product name"
// and "name", the name key takes the second, although the first also contains an alias.
std::optional<size_t> productCsvColumnOf(const std::vector<std::string>& cells,
                                         const std::vector<std::string>& aliases) {
  for (const std::string& alias : aliases) {
    for (size_t at = 0; at < cells.size(); ++at) {
      if (cells[at] == alias) return at;
    }
  }
  // Here the leftmost cell wins, whichever alias it contains. This is how "ราคาขาย (บาท)" is found
  // as the price.
  for (size_t at = 0; at < cells.size(); ++at) {
    for (const std::string& alias : aliases) {
      if (cells[at].find(alias) != std::string::npos) return at;
    }
  }
  return std::nullopt;
}

std::optional<ProductCsvColumns> productCsvColumnMap(const std::vector<std::string>& headerCells) {
  if (headerCells.empty()) return std::nullopt;
  std::vector<std::string> cells;
  cells.reserve(headerCells.size());
  // Lowercased so that "Barcode" equals its alias, which means the aliases themselves must be
  // written in lower case.
  for (const std::string& cell : headerCells) cells.push_back(asciiLowerCase(trimWhitespace(cell)));
  if (!productCsvLooksLikeHeader(cells)) return std::nullopt;
  ProductCsvColumns columns;
  // Each key searches all the cells on its own, so two keys can end on the same column. A key that
  // finds none has no column, and its cells read as empty.
  for (size_t key = 0; key < kProductCsvKeyCount; ++key)
    columns[key] = productCsvColumnOf(cells, kProductCsvAliases[key]);
  // Lines without a name are skipped, so a map without that column would yield no rows. The caller
  // then falls back to the default positions.
  if (!columns[static_cast<size_t>(ProductCsvKey::name)]) return std::nullopt;
  return columns;
}

// Yes, no, or none for a word that says neither.
std::optional<bool> productCsvTruthy(std::string_view cell) {
  // White space inside the word goes too, so "มี VAT" is compared as "มีvat".
  const std::string word = asciiLowerCase(withoutCsvWhitespace(cell));
  if (word.empty()) return std::nullopt;
  for (const char* no : {"0", "false", "no", "n", "ไม่มี", "ยกเว้น"}) {
    if (word == no) return false;
  }
  // A refusal may be part of a longer phrase, such as "ไม่มีVAT" or "VAT exempt", so these two are
  // looked for anywhere in the word.
  if (word.find("ไม่มี") != std::string::npos || word.find("exempt") != std::string::npos) return false;
  // A yes has to match as a whole, since "ไม่มีvat" contains "มีvat" and means the opposite.
  for (const char* yes : {"1", "true", "yes", "y", "มี", "มีvat", "vat", "มีภาษีมูลค่าเพิ่ม"}) {
    if (word == yes) return true;
  }
  return std::nullopt;
}

// A product line as parse reads it, with its number cells as written.
struct ProductCsvLineRead {
  ProductCsvRow row;
  std::array<std::string, 3> numberCells;  // price, cost, stock
  int spreadsheetRow = 0;
};

// Entry n belongs to entry n of the bounds below, so a key and its bound are added at the same
// place.
constexpr std::array<ProductCsvKey, 4> kProductCsvTextKeys{ProductCsvKey::name, ProductCsvKey::barcode,
                                                           ProductCsvKey::category, ProductCsvKey::unit};
constexpr std::array<const TextBound*, 4> kProductCsvTextBounds{&kProductNameBound, &kBarcodeBound, &kCategoryNameBound,
                                                                &kUnitBound};

const std::string& productCsvTextOf(const ProductCsvRow& row, ProductCsvKey key) {
  switch (key) {
    case ProductCsvKey::barcode:
      return row.barcode;
    case ProductCsvKey::category:
      return row.category;
    case ProductCsvKey::unit:
      return row.unit;
    // Takes the name, and would take a number key too, so call this only with keys from
    // kProductCsvTextKeys.
    default:
      return row.name;
  }
}

// This order is shared with numberCells and with the bounds below: 0 is price, 1 is cost, 2 is
// stock.
constexpr std::array<ProductCsvKey, 3> kProductCsvNumberKeys{ProductCsvKey::price, ProductCsvKey::cost,
                                                             ProductCsvKey::stock};
constexpr std::array<const NumberBound*, 3> kProductCsvNumberBounds{&kPriceBound, &kCostBound, &kStockBound};

template <class OnLine>
void readProductCsvLines(std::string_view text, OnLine onLine) {
  const std::vector<ProductCsvLine> lines = productCsvLogicalLines(withoutByteOrderMark(text));
  if (lines.empty()) return;
  std::vector<std::string> header = MemberCsv::decodeRow(lines.front().text);
  for (std::string& cell : header) cell = trimWhitespace(cell);
  const std::optional<ProductCsvColumns> columns = productCsvColumnMap(header);
  // A header without a name column gives no map, but it is still a header and must not be read as
  // a product. Its file is then read by default positions from the second line on.
  const size_t first = columns || productCsvLooksLikeHeader(header) ? 1 : 0;
  for (size_t i = first; i < lines.size(); ++i) {
    const std::vector<std::string> cells = MemberCsv::decodeRow(lines[i].text);
    bool blank = true;
    // A line such as ",,," is not blank as text, so the splitter keeps it, but every cell in it
    // is.
    for (const std::string& cell : cells) blank = blank && isBlank(cell);
    if (blank) continue;
    const auto raw = [&](ProductCsvKey key) -> std::string_view {
      // With a map, a key may have no column; without one, its own index is the column. A missing
      // column and a line that ends too early both read as an empty cell.
      const std::optional<size_t> at = columns ? (*columns)[static_cast<size_t>(key)] : static_cast<size_t>(key);
      return at && *at < cells.size() ? std::string_view(cells[*at]) : std::string_view();
    };
    ProductCsvLineRead read{.spreadsheetRow = lines[i].row};
    read.row.name = csvTextCell(raw(ProductCsvKey::name));
    // Skipped before any check, so parseChecked reports nothing about a line without a name, even
    // if its price is unreadable.
    if (read.row.name.empty()) continue;
    read.row.barcode = csvTextCell(raw(ProductCsvKey::barcode));
    read.row.category = csvTextCell(raw(ProductCsvKey::category));
    read.row.unit = csvTextCell(raw(ProductCsvKey::unit));
    // Filled in here, before parseChecked tests the text bounds, so an empty unit is tested as the
    // default one.
    if (read.row.unit.empty()) read.row.unit = kDefaultUnit;
    // Kept as written because the row below gets 0 for an empty cell, an unreadable one and a real
    // 0 alike.
    for (size_t n = 0; n < kProductCsvNumberKeys.size(); ++n)
      read.numberCells[n] = trimWhitespace(raw(kProductCsvNumberKeys[n]));
    // Amounts are kept to the satang as they come in.
    read.row.price = roundEnteredBaht(readCsvDecimal(read.numberCells[0]).value_or(0));
    read.row.cost = roundEnteredBaht(readCsvDecimal(read.numberCells[1]).value_or(0));
    // Stock is not rounded as the two amounts are, so a quantity such as 1.255 stays as read.
    read.row.stock = readCsvDecimal(read.numberCells[2]).value_or(0);
    const std::optional<bool> vat = productCsvTruthy(trimWhitespace(raw(ProductCsvKey::hasVat)));
    // false alone does not tell a no from silence, so the second flag does: "0" gives false and
    // given, an empty or unknown word gives false and not given.
    read.row.hasVat = vat.value_or(false);
    read.row.hasVatGiven = vat.has_value();
    onLine(std::move(read));
  }
}

}  // namespace

std::vector<ProductCsvRow> ProductCsv::parse(std::string_view text) {
  std::vector<ProductCsvRow> rows;
  readProductCsvLines(text, [&rows](ProductCsvLineRead read) { rows.push_back(std::move(read.row)); });
  return rows;
}

CheckedCsvRead<ProductCsvRow> ProductCsv::parseChecked(std::string_view text, const CsvImportLimit& limit) {
  CheckedCsvRead<ProductCsvRow> read;
  // The size is tested before the text is split, so an oversized file gets this one problem and
  // its quotes are not looked at.
  if (text.size() > limit.bytes) {
    read.problems.push_back(limit.tooLarge());
    return read;
  }
  bool tooMany = false;
  readProductCsvLines(text, [&](ProductCsvLineRead line) {
    // One line can add up to seven problems, the four texts first and then the three numbers.
    for (size_t n = 0; n < kProductCsvTextKeys.size(); ++n) {
      const TextBound& bound = *kProductCsvTextBounds[n];
      if (!bound.holds(productCsvTextOf(line.row, kProductCsvTextKeys[n]))) {
        read.problems.push_back(
            csvTextBoundProblem(line.spreadsheetRow, productCsvHeaderOf(kProductCsvTextKeys[n]), bound));
      }
    }
    for (size_t n = 0; n < kProductCsvNumberKeys.size(); ++n) {
      const std::string& cell = line.numberCells[n];
      // An empty number cell is allowed and leaves 0 in the row.
      if (cell.empty()) continue;
      const std::string_view header = productCsvHeaderOf(kProductCsvNumberKeys[n]);
      // The bound is held against the number as written, not against the rounded amount in the
      // row.
      if (const std::optional<double> value = readCsvDecimal(cell); !value) {
        read.problems.push_back(csvNumberProblem(line.spreadsheetRow, header, cell, false));
      } else if (!kProductCsvNumberBounds[n]->holds(*value)) {
        read.problems.push_back(csvBoundProblem(line.spreadsheetRow, header, cell, *kProductCsvNumberBounds[n]));
      }
    }
    // The product after the last allowed one sets this, the 100,001st under the default limit. The
    // reading goes on, so later cells are still checked.
    tooMany = tooMany || read.rows.size() >= limit.rows;
    if (read.problems.empty() && !tooMany) read.rows.push_back(std::move(line.row));
  });
  if (tooMany) read.problems.insert(read.problems.begin(), limit.tooManyRows());
  // All or nothing: good rows from before the first problem go as well.
  if (!read.problems.empty()) read.rows.clear();
  return read;
}

Future<std::shared_ptr<CheckedCsvRead<ProductCsvRow>>> ProductCsv::parseCheckedOffLoop(
    Scheduler& scheduler, std::shared_ptr<const std::string> text, CsvImportLimit limit) {
  // Must come before the lambda, whose capture empties text.
  const bool large = text->size() > kProductCsvOffLoopBytes;
  return offLoopWhen(large, scheduler, [text = std::move(text), limit]() mutable {
    CheckedCsvRead<ProductCsvRow> read = parseChecked(*text, limit);
    // The file's text goes with the worker when this is its last holder.
    text.reset();
    return read;
  });
}

std::string ProductCsv::exportProducts(const std::vector<Product>& products, const StockOf& stockOf) {
  std::string text = encodeRow(kProductCsvHeader);
  for (const Product& product : products) {
    // Three states are written: "1" for VAT, "0" for exempt and an empty cell when neither is set.
    // The empty cell reads back with hasVatGiven false, so the open state survives a round trip.
    const std::string vat = product.hasVat ? "1" : product.vatExempt ? "0" : "";
    text += '\n';
    // Cells follow the order of kProductCsvHeader. Only the first barcode is written, so the
    // others are not in the file. Numbers go without the guard, since an apostrophe before "-3"
    // would make readCsvDecimal refuse it.
    text += encodeRow({
        guardSpreadsheetFormula(product.name),
        guardSpreadsheetFormula(product.barcodes.empty() ? std::string() : product.barcodes.front()),
        csvNumberText(product.price),
        csvNumberText(product.cost),
        guardSpreadsheetFormula(product.categoryName.value_or("")),
        guardSpreadsheetFormula(product.unit),
        csvNumberText(stockOf(product.id)),
        vat,
    });
  }
  return text;
}

std::string ProductCsv::sampleCsv() {
  std::string text = encodeRow(kProductCsvHeader);
  // The lines show what a file may hold: an empty barcode, amounts with decimals, and both VAT
  // answers.
  for (const std::vector<std::string>& line : std::vector<std::vector<std::string>>{
           {"น้ำดื่ม 600ml", "8850999000001", "7", "4", "เครื่องดื่ม", "ขวด", "100", "1"},
           {"มาม่าต้มยำ", "8850987101021", "6", "4.2", "ของใช้", "ซอง", "50", "1"},
           {"ไข่ไก่เบอร์ 2", "", "4.5", "3.2", "ของสด", "ฟอง", "180", "0"},
       }) {
    text += '\n';
    text += encodeRow(line);
  }
  return text;
}

// Forwarded so that what is written here follows the rules of MemberCsv::decodeRow, which reads it
// back.
std::string ProductCsv::encodeRow(const std::vector<std::string>& cells) { return MemberCsv::encodeRow(cells); }

}  // namespace tamberlo

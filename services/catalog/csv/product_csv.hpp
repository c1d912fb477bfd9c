#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/models/catalog/product.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/catalog/csv/checked_csv_read.hpp"

namespace tamberlo {

// One product line of a CSV file.
struct ProductCsvRow {
  std::string name;  // trimmed, never empty
  std::string barcode;
  double price = 0;  // to whole satang; 0 when the cell is empty or not a number
  double cost = 0;
  std::string category;
  std::string unit;  // "ชิ้น" when the cell is empty
  double stock = 0;
  bool hasVat = false;
  bool hasVatGiven = false;  // the VAT cell held a known yes or no word

  bool operator==(const ProductCsvRow&) const = default;
};

// The product list as CSV text, from a spreadsheet with Thai or English
// headers in any order, or no header (then by position: name, barcode,
// price, cost, category, unit, stock, VAT). No byte-order mark written, LF
// between lines, no final line break. Text cells are written guarded against
// spreadsheet formulas and read back without the guard.
class ProductCsv {
 public:
  static constexpr const char* kUnclosedQuoteMessage = "เครื่องหมายคำพูดใน CSV ไม่ครบ";

  // FormatError kUnclosedQuoteMessage when a quoted cell is not closed; bad
  // numbers read as 0 and lines without a name are dropped.
  static std::vector<ProductCsvRow> parse(std::string_view text);
  // For importers: as parse, but a price, cost or stock cell that is not
  // empty and not a number within its bound is a problem, so is a name,
  // barcode, category or unit longer than its bound and a file over the
  // limit, and any problem answers no rows.
  static CheckedCsvRead<ProductCsvRow> parseChecked(std::string_view text,
                                                    const CsvImportLimit& limit = kProductImportLimit);
  // parseChecked on a worker thread when the text is large; the text is
  // shared, as the file picker hands it out.
  static Future<std::shared_ptr<CheckedCsvRead<ProductCsvRow>>> parseCheckedOffLoop(
      Scheduler& scheduler, std::shared_ptr<const std::string> text, CsvImportLimit limit = kProductImportLimit);

  using StockOf = std::function<double(const std::string& productId)>;
  static std::string exportProducts(const std::vector<Product>& products, const StockOf& stockOf);
  static std::string sampleCsv();
  // Every cell escaped, joined with ",".
  static std::string encodeRow(const std::vector<std::string>& cells);
};

}  // namespace tamberlo

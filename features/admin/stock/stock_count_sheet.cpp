/*
 * Turns typed text and pulled draft lines into three maps of numbers keyed by product id (counts,
 * costs and prices), and works out variance, profit, save entries and CSV rows from them on
 * demand. A missing key means the value is not edited, so lookups then fall back to the product or
 * report nothing. Typed text passes readNumber first, while draft values enter through
 * applyDraftLines as they are. The caller supplies the set of locally edited ids, whose values
 * both draft steps leave alone. dropApplied depends on the line times that applyDraftLines or
 * setLineAt stored earlier.
 */
#include "features/admin/stock/stock_count_sheet.hpp"

#include <cmath>

#include "core/format/fixed_decimal.hpp"
#include "core/format/spreadsheet_formula_guard.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/catalog/csv/csv_cells.hpp"
#include "services/stock_levels/stock_ledger.hpp"

namespace tamberlo {
namespace {

// Amounts closer than this count as equal. A count of 5.00005 against 5 on record is no variance,
// and neither is a retyped price that differs by that little an edit.
constexpr double kStockCountEpsilon = 0.0001;

// Grouped by "," with at most `decimals` decimals and no trailing zeros.
std::string groupedDecimal(double value, int decimals) {
  std::string text = fixedDecimalText(value, decimals);
  // The sign comes off before grouping, because it would be counted as a digit: "-123" has four
  // characters and would come out as "-,123".
  const bool negative = text.starts_with('-');
  if (negative) text.erase(0, 1);
  std::string fraction;
  if (const size_t point = text.find('.'); point != std::string::npos) {
    fraction = text.substr(point + 1);
    text.resize(point);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  }
  // A comma goes before a digit when the digits left are a multiple of three: 1234567 gets one at
  // positions 1 and 4, with 6 and 3 digits left, giving 1,234,567.
  std::string grouped;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && (text.size() - i) % 3 == 0) grouped += ',';
    grouped += text[i];
  }
  // A small negative value that rounds to zero loses its sign here, so -0.0004 at three decimals
  // reads "0" and not "-0".
  if (grouped == "0" && fraction.empty()) return "0";
  return (negative ? "-" : "") + grouped + (fraction.empty() ? "" : "." + fraction);
}

// A cell is quoted only when it holds a comma, a quote or a newline, and inner quotes are doubled:
// 5" tube becomes "5"" tube".
std::string stockCountCsvCell(const std::string& cell) {
  if (cell.find_first_of(",\"\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (const char c : cell) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// None means the field was not edited, which differs from a stored 0: a count of zero is a real
// count.
std::optional<double> stockCountEditOf(const StockCountSheet::Edits& edits, const std::string& productId) {
  const auto found = edits.find(productId);
  return found == edits.end() ? std::nullopt : std::optional<double>(found->second);
}

}  // namespace

// The set answers whether the id is already listed and the vector keeps the order, so both must
// change together.
void StockCountSheet::addScanned(const std::string& productId) {
  if (scannedSet_.insert(productId).second) scanned_.push_back(productId);
}

// Sets `blank` on every path, so the pointer must not be null. "1,250.5" reads as 1250.5 and a
// lone "," counts as blank. "-3", "1e3" and "1 000" return none with `blank` false, which lets
// callers tell a cleared field from a bad one.
std::optional<double> StockCountSheet::readNumber(const std::string& text, bool* blank) {
  std::string cleaned = trimWhitespace(text);
  std::erase(cleaned, ',');
  *blank = cleaned.empty();
  if (cleaned.empty()) return std::nullopt;
  size_t points = 0;
  // std::stod stops at the first character it can't use, so "12abc" would read as 12 without this
  // check.
  for (const char c : cleaned) {
    if (c == '.') {
      ++points;
    } else if (c < '0' || c > '9') {
      return std::nullopt;
    }
  }
  // A lone point has no digits, and std::stod would throw on it.
  if (points > 1 || cleaned == ".") return std::nullopt;
  return std::stod(cleaned);
}

bool StockCountSheet::setCounted(const std::string& productId, const std::string& text) {
  bool blank = false;
  const std::optional<double> value = readNumber(text, &blank);
  if (blank) {
    // Clearing the field removes the count, but the product stays in the scanned list.
    counted_.erase(productId);
    return true;
  }
  if (!value) return false;
  counted_[productId] = *value;
  // A product counted from the full list also joins the scanned ones.
  addScanned(productId);
  return true;
}

// Shared by cost and price, with `base` as the product's own amount. With a base of 12, typing
// 12.5 stores an edit and typing 12.00 removes an earlier one. Text that does not read leaves the
// earlier edit in place.
bool StockCountSheet::setMoney(const std::string& productId, const std::string& text, Edits& edits, double base) {
  bool blank = false;
  const std::optional<double> value = readNumber(text, &blank);
  if (blank) {
    edits.erase(productId);
    return true;
  }
  if (!value || *value < 0) return false;
  // A value equal to the product's own is no edit.
  if (std::fabs(*value - base) >= kStockCountEpsilon) {
    edits[productId] = *value;
  } else {
    edits.erase(productId);
  }
  return true;
}

bool StockCountSheet::setCost(const std::string& productId, const std::string& text) {
  const Product* product = index_.byId(productId);
  // A product the index does not know has a base of 0, so typing 0 clears its edit.
  return setMoney(productId, text, costs_, product ? product->cost : 0);
}

bool StockCountSheet::setPrice(const std::string& productId, const std::string& text) {
  const Product* product = index_.byId(productId);
  return setMoney(productId, text, prices_, product ? product->price : 0);
}

std::vector<std::string> StockCountSheet::editedIds() const {
  std::vector<std::string> ids;
  std::unordered_set<std::string> seen;
  // The maps are visited in a fixed order, but the order of ids within one map is unspecified.
  for (const Edits* edits : {&counted_, &costs_, &prices_}) {
    for (const auto& [productId, value] : *edits) {
      if (seen.insert(productId).second) ids.push_back(productId);
    }
  }
  return ids;
}

// Counts products and not fields: a product with both a count and a new price adds one.
size_t StockCountSheet::editCount() const { return editedIds().size(); }

size_t StockCountSheet::varianceCount() const {
  size_t count = 0;
  for (const auto& [productId, value] : counted_) count += inVariance(productId) ? 1 : 0;
  return count;
}

double StockCountSheet::onRecord(const std::string& productId) const { return ledger_.of(productId); }

std::optional<double> StockCountSheet::difference(const std::string& productId) const {
  const std::optional<double> counted = stockCountEditOf(counted_, productId);
  if (!counted) return std::nullopt;
  // Negative when fewer were counted than recorded: 8 counted against 10 on record gives -2. The
  // ledger is read at each call, so the result follows its current figure.
  return *counted - onRecord(productId);
}

bool StockCountSheet::inVariance(const std::string& productId) const {
  const std::optional<double> diff = difference(productId);
  return diff && std::fabs(*diff) > kStockCountEpsilon;
}

double StockCountSheet::costOf(const Product& product) const {
  return stockCountEditOf(costs_, product.id).value_or(product.cost);
}

double StockCountSheet::priceOf(const Product& product) const {
  return stockCountEditOf(prices_, product.id).value_or(product.price);
}

// Profit is a percentage of cost, using edited amounts where there are any: cost 80 and price 100
// give 25. Without a positive cost and price there is no figure, which also rules out dividing by
// zero.
std::optional<double> StockCountSheet::profitOf(const Product& product) const {
  const double cost = costOf(product);
  const double price = priceOf(product);
  if (cost <= 0 || price <= 0) return std::nullopt;
  return (price - cost) / cost * 100;
}

StockCountEntry StockCountSheet::entryOf(const std::string& productId, const DateTime& now) const {
  // The line carries no name here. Its time is the stored one where known, because dropApplied
  // compares a line's id and time with the marks.
  return {.productId = productId,
          .count = stockCountEditOf(counted_, productId),
          .cost = stockCountEditOf(costs_, productId),
          .price = stockCountEditOf(prices_, productId),
          .line = lineOf(productId, "", lineAt(productId).value_or(now))};
}

StockCountDraftLine StockCountSheet::lineOf(const std::string& productId, const std::string& by,
                                            const DateTime& at) const {
  return {.productId = productId,
          .qty = stockCountEditOf(counted_, productId),
          .cost = stockCountEditOf(costs_, productId),
          .price = stockCountEditOf(prices_, productId),
          .by = by,
          .at = at};
}

std::optional<DateTime> StockCountSheet::lineAt(const std::string& productId) const {
  const auto found = lineAt_.find(productId);
  return found == lineAt_.end() ? std::nullopt : std::optional<DateTime>(found->second);
}

std::vector<std::string> StockCountSheet::applyDraftLines(const StockCountDraft& draft,
                                                          const std::unordered_set<std::string>& locallyEdited) {
  std::vector<std::string> changed;
  for (const auto& [productId, line] : draft.entries()) {
    // The name is taken before the skip, so a product edited here still shows who else worked on
    // it.
    if (!line.by.empty()) countedBy_[productId] = line.by;
    if (locallyEdited.contains(productId)) continue;
    // A pull never removes a value from the page.
    if (line.qty) counted_[productId] = *line.qty;
    if (line.cost) costs_[productId] = *line.cost;
    if (line.price) prices_[productId] = *line.price;
    lineAt_[productId] = line.at;
    // Each line taken is reported, even when its numbers equal those already held.
    changed.push_back(productId);
  }
  return changed;
}

std::vector<std::string> StockCountSheet::dropApplied(const StockCountAppliedMarks& marks,
                                                      const std::unordered_set<std::string>& locallyEdited) {
  std::vector<std::string> dropped;
  // editedIds returns its own vector, so forget can erase from the maps during the loop.
  for (const std::string& productId : editedIds()) {
    if (locallyEdited.contains(productId)) continue;
    const std::optional<DateTime> at = lineAt(productId);
    // A line without a time can't be matched to a mark, so its values stay.
    if (!at || !marks.covers({.productId = productId, .at = *at})) continue;
    forget(productId);
    dropped.push_back(productId);
  }
  return dropped;
}

// Clears the name and line time together with the values, so a later edit does not inherit an old
// time. The id stays in the scanned list.
void StockCountSheet::forget(const std::string& productId) {
  counted_.erase(productId);
  costs_.erase(productId);
  prices_.erase(productId);
  countedBy_.erase(productId);
  lineAt_.erase(productId);
}

std::vector<std::string> StockCountSheet::filtered(std::vector<std::string> base, StockCountFilter filter) const {
  if (filter == StockCountFilter::all) return base;
  std::erase_if(base, [&](const std::string& productId) { return !passes(productId, filter); });
  return base;
}

bool StockCountSheet::passes(const std::string& productId, StockCountFilter filter) const {
  switch (filter) {
    case StockCountFilter::all:
      return true;
    case StockCountFilter::counted:
      return counted_.contains(productId);
    case StockCountFilter::variance:
      return inVariance(productId);
  }
  // Reached only by a value outside the enumerators, which then hides nothing.
  return true;
}

std::string StockCountSheet::exportCsv(const std::vector<const Product*>& sorted) const {
  std::string text = "ชื่อสินค้า,หน่วย,ต้นทุน,ราคาขาย,กำไร%,สต็อกเดิม,สต็อกปัจจุบัน(นับได้),ส่วนต่าง,นับโดย,บาร์โค้ด";
  // Text cells pass the formula guard; number cells never do.
  auto textCell = [](const std::string& cell) { return stockCountCsvCell(guardSpreadsheetFormula(cell)); };
  for (const Product* product : sorted) {
    const std::optional<double> profit = profitOf(*product);
    const std::optional<double> counted = stockCountEditOf(counted_, product->id);
    const std::optional<double> diff = difference(product->id);
    const auto by = countedBy_.find(product->id);
    // The cells must keep the order and number of the header's columns, ten in each. Cost and
    // price are the edited amounts where present, and the barcode is the product's first. Unknown
    // values become empty cells, so a product not counted differs from one counted as 0.
    const std::vector<std::string> cells = {
        textCell(product->name),
        textCell(product->unit),
        strip(costOf(*product)),
        strip(priceOf(*product)),
        profit ? strip(*profit) : "",
        strip(onRecord(product->id)),
        counted ? strip(*counted) : "",
        diff ? strip(*diff) : "",
        by == countedBy_.end() ? "" : textCell(by->second),
        product->barcodes.empty() ? "" : textCell(product->barcodes.front()),
    };
    // The newline goes before each row, so the text ends without one.
    text += '\n';
    for (size_t i = 0; i < cells.size(); ++i) text += (i ? "," : "") + cells[i];
  }
  return text;
}

std::string StockCountSheet::strip(double value) { return csvNumberText(value); }

std::string StockCountSheet::qty(double value) { return groupedDecimal(value, 3); }

std::string StockCountSheet::pct(double value) { return groupedDecimal(value, 1); }

}  // namespace tamberlo

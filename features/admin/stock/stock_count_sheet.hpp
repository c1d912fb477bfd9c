#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "domain/models/catalog/product.hpp"
#include "services/stock/stock_count_applied_marks.hpp"
#include "services/stock/stock_count_draft.hpp"
#include "services/stock/stock_count_service.hpp"

namespace tamberlo {

class CatalogIndex;
class StockLedger;

enum class StockCountFilter { all, counted, variance };

// What the stock count page holds besides its widgets: the scanned ids, the
// typed counts, costs and prices, who edited each line and the time of the
// draft line each product's values stand for. The list, the save and the
// export read it; it holds no product, only ids.
class StockCountSheet {
 public:
  using Edits = std::unordered_map<std::string, double>;

  StockCountSheet(const CatalogIndex& index, const StockLedger& ledger) : index_(index), ledger_(ledger) {}

  // The id keeps its first place when added again.
  void addScanned(const std::string& productId);
  const std::vector<std::string>& scannedIds() const { return scanned_; }

  // False when the text does not read (nothing changes then).
  bool setCounted(const std::string& productId, const std::string& text);
  bool setCost(const std::string& productId, const std::string& text);
  bool setPrice(const std::string& productId, const std::string& text);

  const Edits& counted() const { return counted_; }
  const Edits& costEdits() const { return costs_; }
  const Edits& priceEdits() const { return prices_; }
  const std::unordered_map<std::string, std::string>& countedBy() const { return countedBy_; }
  void setCountedBy(const std::string& productId, const std::string& name) { countedBy_[productId] = name; }

  size_t editCount() const;
  bool hasEdits() const { return !counted_.empty() || !costs_.empty() || !prices_.empty(); }
  size_t varianceCount() const;
  // Counted ids, then cost-edited, then price-edited, each once.
  std::vector<std::string> editedIds() const;

  double onRecord(const std::string& productId) const;
  std::optional<double> difference(const std::string& productId) const;
  bool inVariance(const std::string& productId) const;
  double costOf(const Product& product) const;
  double priceOf(const Product& product) const;
  std::optional<double> profitOf(const Product& product) const;

  // What a save applies for the product: its values, and the line they
  // stand for (stamped `now` when it has no time yet).
  StockCountEntry entryOf(const std::string& productId, const DateTime& now) const;
  // The line this page holds for the product, or an empty one.
  StockCountDraftLine lineOf(const std::string& productId, const std::string& by, const DateTime& at) const;
  // The time of the draft line the product's values stand for.
  void setLineAt(const std::string& productId, const DateTime& at) { lineAt_[productId] = at; }
  std::optional<DateTime> lineAt(const std::string& productId) const;

  // Takes the draft's values for every id not in `locallyEdited`; names are
  // taken for every id. Returns the ids whose values changed.
  std::vector<std::string> applyDraftLines(const StockCountDraft& draft,
                                           const std::unordered_set<std::string>& locallyEdited);
  // Forgets the values of products whose line a save applied: a line no
  // newer than its mark. Ids in `locallyEdited` are newer than any mark.
  std::vector<std::string> dropApplied(const StockCountAppliedMarks& marks,
                                       const std::unordered_set<std::string>& locallyEdited);
  // Forgets one product's values.
  void forget(const std::string& productId);

  // The ids a list shows, from `base` in its order.
  std::vector<std::string> filtered(std::vector<std::string> base, StockCountFilter filter) const;
  // Whether a product passes the filter.
  bool passes(const std::string& productId, StockCountFilter filter) const;
  // The count sheet as CSV text over `sorted` (every product, by name).
  std::string exportCsv(const std::vector<const Product*>& sorted) const;

  // A whole value without a point, else the shortest text that reads back.
  static std::string strip(double value);
  // "#,##0.###" and "#,##0.#" as th_TH writes them.
  static std::string qty(double value);
  static std::string pct(double value);
  // Trimmed, "," removed; none when it does not read as a number.
  static std::optional<double> readNumber(const std::string& text, bool* blank);

 private:
  bool setMoney(const std::string& productId, const std::string& text, Edits& edits, double base);

  const CatalogIndex& index_;
  const StockLedger& ledger_;
  std::vector<std::string> scanned_;
  std::unordered_set<std::string> scannedSet_;
  Edits counted_;
  Edits costs_;
  Edits prices_;
  std::unordered_map<std::string, std::string> countedBy_;
  std::unordered_map<std::string, DateTime> lineAt_;
};

}  // namespace tamberlo

#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/models/catalog/product.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/print/price_tags/price_tag_job.hpp"
#include "services/print/stickers/sticker_print_job.hpp"

namespace tamberlo {

// One row of the price-tag list: the product and, when it is selected, its
// 1-based place in the print order and its copies.
struct PriceTagRow {
  Product product;
  int order = 0;
  int copies = 0;
  bool selected() const { return order > 0; }
};

// The price-tag page's working list: products pinned by a scan, the chosen
// products with their copies in print order, and those put out of the
// search until the query changes. Nothing of it is stored.
class PriceTagSelection {
 public:
  static constexpr int kMinCopies = 1;
  static constexpr int kMaxCopies = 99;
  static constexpr size_t kSearchLimit = 200;

  // Pinned, then selected, then the query's hits not hidden; selected first
  // in print order, the rest by lower-case name.
  std::vector<PriceTagRow> rows(const CatalogIndex& index, std::string_view query) const;

  // Selects with one copy, or unselects.
  void toggle(const std::string& id);
  // Clamped to 1–99; nothing for an unselected id.
  void setCopies(const std::string& id, int copies);
  void remove(const std::string& id);
  // Pins and selects the product of the code, keeping the copies and place
  // of one already selected; false when no product has the code.
  bool scan(const CatalogIndex& index, std::string_view code);
  void clearHidden() { hidden_.clear(); }
  void clear();

  // The selected products still in the catalogue, in print order.
  std::vector<PriceTagJob> jobs(const CatalogIndex& index) const;
  // One label per copy, numbered within its product.
  static std::vector<StickerPrintLabel> labels(const std::vector<PriceTagJob>& jobs);

  bool isSelected(const std::string& id) const;
  size_t selectedCount() const { return selection_.size(); }
  int labelCount() const;
  bool hasPinnedOrSelected() const { return !pinned_.empty() || !selection_.empty(); }
  bool hasHidden() const { return !hidden_.empty(); }

 private:
  std::vector<std::pair<std::string, int>>::iterator find(const std::string& id);
  std::vector<std::pair<std::string, int>>::const_iterator find(const std::string& id) const;

  std::vector<std::string> pinned_;
  std::set<std::string> hidden_;
  std::vector<std::pair<std::string, int>> selection_;
};

}  // namespace tamberlo

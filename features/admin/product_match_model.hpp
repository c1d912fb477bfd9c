#pragma once

#include <QAbstractListModel>
#include <string>
#include <vector>

#include "services/catalog/insertion_ordered_map.hpp"

namespace tamberlo {

class CatalogIndex;
struct Product;

// Product ids in the order they were ticked; re-ticking goes last.
using ProductIdSelection = InsertionOrderedMap<std::monostate>;

// The products of the catalogue that a chooser's query matches, in the
// index's order, without a limit: name or any barcode contains the query,
// compared in lower case. Rows read the product at paint time.
class ProductMatchModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // With `ticks`, rows carry a check state from it.
  explicit ProductMatchModel(const CatalogIndex& index, const ProductIdSelection* ticks = nullptr,
                             QObject* parent = nullptr);

  void setQuery(const std::string& query);
  const std::string& idAt(int row) const { return ids_[static_cast<size_t>(row)]; }
  // The ticks changed: repaint the check marks.
  void refreshTicks();

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Whether `product` matches an already trimmed, lower-cased query.
  static bool matches(const Product& product, std::string_view needle);
  // The first barcode, or empty text.
  static std::string barcodeOf(const Product& product);

 private:
  const CatalogIndex& index_;
  const ProductIdSelection* ticks_;
  std::vector<std::string> ids_;
};

}  // namespace tamberlo

#pragma once

#include <QAbstractListModel>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/insertion_ordered_map.hpp"

namespace tamberlo {

class CatalogProviders;
class Scheduler;
struct Product;

// Product ids in the order they were ticked; re-ticking goes last.
using ProductIdSelection = InsertionOrderedMap<std::monostate>;

// The products of the catalogue that a chooser's query matches, in the
// index's order, without a limit: name or any barcode contains the query,
// compared in lower case. A large catalogue is matched a slice per turn of
// the loop, the rows growing as it goes; rows read the product when painted.
class ProductMatchModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // Loop time a turn of the match may take; the rest waits for the next turn.
  static constexpr std::chrono::milliseconds kMatchSlice{6};

  // With `ticks`, rows carry a check state from it.
  ProductMatchModel(CatalogProviders& catalog, Scheduler& scheduler, const ProductIdSelection* ticks = nullptr,
                    QObject* parent = nullptr);
  ~ProductMatchModel() override;

  void setQuery(const std::string& query);
  // Whether the last query is still being matched.
  bool matching() const { return matching_; }
  const std::string& idAt(int row) const { return ids_[static_cast<size_t>(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Whether `product` matches an already trimmed, lower-cased query.
  static bool matches(const Product& product, std::string_view needle);
  // The first barcode, or empty text.
  static std::string barcodeOf(const Product& product);

 private:
  void matchSlice(uint64_t generation, size_t from);
  void nextSlice(uint64_t generation, size_t from);

  CatalogProviders& catalog_;
  Scheduler& scheduler_;
  const ProductIdSelection* ticks_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::string needle_;
  uint64_t generation_ = 0;
  // The products in index order as of `snapshotRevision_`; a change of the
  // catalogue starts the match again over a new one.
  std::vector<const Product*> snapshot_;
  int64_t snapshotRevision_ = -1;
  bool matching_ = false;
  std::vector<std::string> ids_;
};

}  // namespace tamberlo

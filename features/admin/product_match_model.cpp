/*
 * Keeps the ids of the catalogue products that match a query and serves them to a Qt view as rows.
 * setQuery walks the index and stores ids only; data looks the product up again by id on each
 * call, so a row's text follows the index while the set of rows stays as the last setQuery left
 * it. Check states are read from the caller's tick selection, which the model never changes, so
 * refreshTicks has to follow a change there.
 */
#include "features/admin/product_match_model.hpp"

#include <algorithm>

#include "domain/models/record_text.hpp"
#include "services/catalog/catalog_index.hpp"
#include "ui/qt_text.hpp"

namespace tamberlo {
namespace {

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Without a lower-cased copy: a keystroke walks every product.
bool containsFolded(std::string_view text, std::string_view needle) {
  // Only the text is folded, so the needle must already be lower case: "Co" would not be found
  // even in "Cola".
  return std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                     [](char a, char b) { return foldAscii(a) == b; }) != text.end();
}

}  // namespace

ProductMatchModel::ProductMatchModel(const CatalogIndex& index, const ProductIdSelection* ticks, QObject* parent)
    : QAbstractListModel(parent), index_(index), ticks_(ticks) {
  setQuery("");
}

bool ProductMatchModel::matches(const Product& product, std::string_view needle) {
  // The empty needle needs its own test, as a search for nothing in an empty name gives the end,
  // which reads as no match.
  if (needle.empty() || containsFolded(product.name, needle)) return true;
  return std::any_of(product.barcodes.begin(), product.barcodes.end(),
                     [&](const std::string& barcode) { return containsFolded(barcode, needle); });
}

std::string ProductMatchModel::barcodeOf(const Product& product) {
  return product.barcodes.empty() ? std::string() : product.barcodes.front();
}

void ProductMatchModel::setQuery(const std::string& query) {
  const std::string needle = asciiLowerCase(trimWhitespace(query));
  std::vector<std::string> ids;
  ids.reserve(needle.empty() ? index_.length() : 0);
  for (const Product& product : index_.products()) {
    if (matches(product, needle)) ids.push_back(product.id);
  }
  // The new ids are gathered beforehand, so the rows change only between the two reset calls.
  beginResetModel();
  ids_ = std::move(ids);
  endResetModel();
}

void ProductMatchModel::refreshTicks() {
  if (!ids_.empty()) emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
}

int ProductMatchModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

QVariant ProductMatchModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const std::string& id = idAt(index.row());
  // Null once the id has left the index; the row then stays, with empty text, until the next
  // query.
  const Product* product = index_.byId(id);
  switch (role) {
    case Qt::DisplayRole:
      return product ? qs(product->name) + "\n" + qs(barcodeOf(*product)) : QString();
    case Qt::CheckStateRole:
      if (!ticks_) return {};
      return ticks_->contains(id) ? Qt::Checked : Qt::Unchecked;
    default:
      return {};
  }
}

Qt::ItemFlags ProductMatchModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractListModel::flags(index);
  if (ticks_) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

}  // namespace tamberlo

/*
 * Filters the catalogue by a typed query in short slices posted to the scheduler, so the list
 * fills while the loop keeps turning. setQuery stores the folded needle, empties the rows and
 * posts the first slice; matchSlice tests products from a snapshot, appends the hits and posts its
 * successor until the snapshot ends. A posted slice first passes two checks: the model must still
 * be alive, and its generation must be the latest, so slices of an earlier query end without
 * posting another. Rows keep ids, and data looks the product up by id.
 */
#include "features/admin/catalog/product_match_model.hpp"

#include <algorithm>

#include "domain/models/common/record_text.hpp"
#include "platform/async/scheduler.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {
namespace {

// Bytes outside A-Z, such as those of Thai text in UTF-8, pass unchanged.
char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Without a lower-cased copy: a keystroke walks every product.
bool containsFolded(std::string_view text, std::string_view needle) {
  // Folds the text side alone, so the needle must come in lower case: "b" is found in "ABC", "B"
  // never is.
  return std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                     [](char a, char b) { return foldAscii(a) == b; }) != text.end();
}

}  // namespace

ProductMatchModel::ProductMatchModel(CatalogProviders& catalog, Scheduler& scheduler, const ProductIdSelection* ticks,
                                     QObject* parent)
    : QAbstractListModel(parent), catalog_(catalog), scheduler_(scheduler), ticks_(ticks) {
  // An empty needle matches every product, so a new model begins by listing the whole catalogue.
  setQuery("");
}

ProductMatchModel::~ProductMatchModel() { *alive_ = false; }

bool ProductMatchModel::matches(const Product& product, std::string_view needle) {
  if (needle.empty() || containsFolded(product.name, needle)) return true;
  return std::any_of(product.barcodes.begin(), product.barcodes.end(),
                     [&](const std::string& barcode) { return containsFolded(barcode, needle); });
}

std::string ProductMatchModel::barcodeOf(const Product& product) {
  return product.barcodes.empty() ? std::string() : product.barcodes.front();
}

void ProductMatchModel::setQuery(const std::string& query) {
  needle_ = asciiLowerCase(trimWhitespace(query));
  const uint64_t generation = ++generation_;
  beginResetModel();
  ids_.clear();
  endResetModel();
  // Room for every row at once: growing a list of 100,000 ids moves it all
  // inside one turn.
  ids_.reserve(catalog_.catalogIndexProvider().length());
  matching_ = true;
  // The keystroke's turn already resets the view: the match starts in the next.
  nextSlice(generation, 0);
}

void ProductMatchModel::matchSlice(uint64_t generation, size_t from) {
  if (generation != generation_) return;
  // The snapshot holds pointers into the index, so the revision is compared before one is read.
  const int64_t revision = catalog_.catalogRevisionProvider.value();
  if (revision != snapshotRevision_) {
    // The catalogue changed under the match: start again over it.
    snapshot_.clear();
    snapshot_.reserve(catalog_.catalogIndexProvider().length());
    for (const Product& product : catalog_.catalogIndexProvider().products()) snapshot_.push_back(&product);
    snapshotRevision_ = revision;
    // Earlier slices may have added rows from the old snapshot; setQuery clears them and retires
    // this generation.
    if (from > 0) return setQuery(needle_);
    // The walk over the catalogue took this turn; the match starts in the next.
    return nextSlice(generation, from);
  }
  const auto sliceEnd = std::chrono::steady_clock::now() + kMatchSlice;
  std::vector<std::string> found;
  size_t to = from;
  while (to < snapshot_.size()) {
    if (matches(*snapshot_[to], needle_)) found.push_back(snapshot_[to]->id);
    // The clock is read once per 256 products, so a slice starting at 256 stops at 512 at the
    // earliest.
    if (++to % 256 == 0 && std::chrono::steady_clock::now() >= sliceEnd) break;
  }
  if (!found.empty()) {
    const int first = rowCount();
    // The last row is inclusive: 3 hits after 10 rows announce rows 10 to 12.
    beginInsertRows({}, first, first + static_cast<int>(found.size()) - 1);
    ids_.insert(ids_.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    endInsertRows();
  }
  if (to >= snapshot_.size()) {
    matching_ = false;
    return;
  }
  nextSlice(generation, to);
}

void ProductMatchModel::nextSlice(uint64_t generation, size_t from) {
  scheduler_.post([this, alive = std::weak_ptr<bool>(alive_), generation, from] {
    // The task can outlive the model, so the flag is tested before a member is touched.
    if (!alive.expired() && *alive.lock()) matchSlice(generation, from);
  });
}

int ProductMatchModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

QVariant ProductMatchModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const std::string& id = idAt(index.row());
  // An id whose product has left the index shows empty text but keeps its tick.
  const Product* product = catalog_.catalogIndexProvider().byId(id);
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

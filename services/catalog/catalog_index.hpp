#pragma once

#include <cstddef>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "domain/models/catalog/product.hpp"
#include "platform/async/insertion_ordered_map.hpp"
#include "services/catalog/trigram_index.hpp"

namespace tamberlo {

// The catalogue of the shop open on this device, in memory: look-ups by id
// and barcode run on every scan, so both are single hash look-ups; text and
// digit searches go through n-gram lists kept with the products. Nothing is
// stored; the till's catalogue load binds and fills it at every start.
class CatalogIndex {
 public:
  static constexpr size_t kDefaultSearchLimit = 80;

  CatalogIndex() = default;
  CatalogIndex(const CatalogIndex&) = delete;
  CatalogIndex& operator=(const CatalogIndex&) = delete;
  // A large index is built off the loop and moved in; the slots point into
  // list nodes, which a move keeps.
  CatalogIndex(CatalogIndex&&) noexcept = default;
  CatalogIndex& operator=(CatalogIndex&&) noexcept = default;

  const std::optional<std::string>& storeId() const { return storeId_; }
  // Another shop forgets the archive marks; the products stay for the caller
  // to replace.
  void bindStore(const std::string& storeId);
  // Unbound, or the product belongs to the bound shop.
  bool accepts(const Product& product) const;

  // False, and no change, for a product of another shop or an archived id.
  bool upsert(const Product& product);
  void remove(const std::string& productId);
  // Keeps the id out of the index until restore(), even through replaceAll().
  void archive(const std::string& productId);
  // Lifts the mark only; the caller upserts the product again.
  void restore(const std::string& productId);
  // The same shop and archive marks without products: a large catalogue is
  // filled into it off the loop and moved in.
  CatalogIndex withoutProducts() const;
  // Empties everything but the archive marks and the shop, then upserts the
  // products in order.
  void replaceAll(const std::vector<Product>& products);
  // Called where a large index was built: storing its products again then
  // grows none of its lists on the loop.
  void leaveRoomToChange();
  // Room for `count` more products, and for `count` more barcodes: each
  // table grows once instead of rehashing inside a later turn. Each walks
  // every entry of its table, so a caller on the loop takes them a turn
  // apart.
  void reserveMoreProducts(size_t count);
  void reserveMoreBarcodes(size_t count);

  // The pointers stay valid until the next change of the index.
  const Product* byId(std::string_view productId) const;
  // Finds 123, 0123 and 000123 alike: leading zeros do not count.
  const Product* byBarcode(std::string_view code) const;
  // The id of the product holding this very key (a trimmed barcode, or one
  // without its leading zeros); null when none does.
  const std::string* barcodeOwner(std::string_view key) const;
  // "" and "all" give every product.
  std::vector<Product> byCategory(const std::string& categoryId) const;
  // A whole barcode gives its product alone; four or more digits look inside
  // barcodes first; anything else looks in names, ids and barcodes.
  std::vector<Product> search(std::string_view query, size_t limit = kDefaultSearchLimit) const;

  // A live view in indexing order: copy it before changing the index.
  auto products() const {
    return std::views::transform(byId_, [](const auto& entry) -> const Product& { return entry.second.product; });
  }
  size_t length() const { return byId_.size(); }

  // The products by place, for a walk a turn at a time: while `layout()`
  // holds, each place keeps its product (or stays empty) and new products
  // take places after the last, in the order products() gives them. It
  // changes when a product leaves its place or the whole index is replaced.
  size_t placeCount() const { return productSlots_.size(); }
  const Product* atPlace(size_t place) const {
    const Indexed* indexed = productSlots_[place];
    return indexed ? &indexed->product : nullptr;
  }
  uint64_t layout() const { return layout_; }

  // The barcode with leading zeros dropped ("0" when only zeros), of an
  // already trimmed code; a view into it.
  static std::string_view normalizeBarcode(std::string_view trimmed);

 private:
  // Slots number entries in the order of their map, so n-gram candidates
  // come in the order a full walk would meet them.
  struct Indexed {
    Product product;
    std::vector<std::string> searchKeys;  // lower-cased name, id and barcodes
    uint32_t slot = 0;
  };
  struct BarcodeKey {
    std::string id;
    uint32_t slot = 0;
  };
  using IdSet = InsertionOrderedMap<std::monostate>;
  using BarcodeEntry = InsertionOrderedMap<BarcodeKey>::Entry;

  // The category's key always, the barcodes' when `barcodes`.
  void dropKeys(const Product& product, bool barcodes);
  void dropBarcodeKeys(const Product& product);
  void addKeys(const Product& product);
  void setBarcodeKey(std::string_view key, const std::string& productId);
  void dropBarcodeKey(std::string_view key, const std::string& productId);
  void dropProductSlot(uint32_t slot);
  void dropBarcodeSlot(uint32_t slot);
  std::vector<Product> searchBarcodeDigits(const std::string& digits, size_t limit) const;
  std::vector<Product> searchText(const std::string& needle, size_t limit) const;

  std::optional<std::string> storeId_;
  std::unordered_set<std::string> archived_;
  InsertionOrderedMap<Indexed> byId_;
  InsertionOrderedMap<BarcodeKey> idByBarcode_;
  std::unordered_map<std::string, IdSet> idsByCategory_;
  // Slot → entry; empty where the entry was removed, until the slots are
  // numbered anew once they are mostly empty.
  std::vector<Indexed*> productSlots_;
  std::vector<BarcodeEntry*> barcodeSlots_;
  size_t droppedProductSlots_ = 0;
  // Unique across indexes, so one moved in over another shows as a change.
  static uint64_t newLayout();
  uint64_t layout_ = newLayout();
  size_t droppedBarcodeSlots_ = 0;
  TrigramIndex productGrams_;
  TrigramIndex barcodeGrams_;
};

}  // namespace tamberlo

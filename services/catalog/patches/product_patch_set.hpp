#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tamberlo {

using ProductPatch = nlohmann::ordered_json;

// A patch that archives its product ("deleted": true).
bool patchArchivesProduct(const ProductPatch& patch);

// A shop's product patches by product id, in the order they were stored.
// A large shop keeps 100,000 of them: an ordered JSON object of that size
// looks each key up one by one, so the set keeps its own hash index. Copies
// share the entries until one of them changes, so a set crosses futures and
// threads without being copied; a shared set is only read.
// storeIdSummary() gives, for a large set, a small stand-in with each
// distinct storeId value once, for checks of which shop a payload names.
class ProductPatchSet {
 public:
  using Entry = std::pair<std::string, ProductPatch>;

  ProductPatchSet() : data_(shared(Data())) {}
  // Copies only: a moved-from set would have no entries to share.
  ProductPatchSet(const ProductPatchSet&) = default;
  ProductPatchSet& operator=(const ProductPatchSet&) = default;

  const ProductPatch* find(std::string_view productId) const;
  bool contains(std::string_view productId) const { return find(productId) != nullptr; }
  // A replaced patch keeps its place; a new one goes last.
  void assign(const std::string& productId, ProductPatch patch);

  size_t size() const { return data_->entries.size(); }
  bool empty() const { return data_->entries.empty(); }
  auto begin() const { return data_->entries.cbegin(); }
  auto end() const { return data_->entries.cend(); }

  // The stored text, strictly: FormatError "ข้อมูลสินค้าในเครื่องไม่ถูกต้อง" for
  // anything but a JSON object, "ข้อมูลสินค้าในเครื่องไม่ครบ" for an entry with
  // an empty key or a value that is not an object. Built entry by entry,
  // without the set as one JSON object.
  // A large text is read, and a large set written, on several threads.
  static ProductPatchSet decode(std::string_view text);
  std::string encode() const;
  // The length of encode(), one patch's text at a time.
  size_t encodedSize() const;

  // The entries of a map whose value is an object (the cloud's patches).
  static ProductPatchSet fromObjectEntries(const nlohmann::ordered_json& map);
  nlohmann::ordered_json toJson() const;
  // {"patches": {...}} holding one entry per distinct "storeId" value found
  // at any depth of the set: a shop-scope check of it fails exactly when one
  // of the whole set would.
  nlohmann::ordered_json storeIdSummary() const;

 private:
  struct Data {
    std::vector<Entry> entries;
    std::unordered_map<std::string, size_t> positions;
  };
  static constexpr size_t kPartedText = 1 << 20;
  static constexpr size_t kPartedEntries = 2000;

  static ProductPatchSet decodeWhole(std::string_view text);
  // Moves every entry of `other` in, as assign() would one by one.
  void takeAll(ProductPatchSet& other);
  std::string encodeRange(size_t from, size_t to) const;
  Data& own();
  // A large set is freed on a thread of its own, wherever its last copy ends.
  static std::shared_ptr<Data> shared(Data data);

  std::shared_ptr<Data> data_;
};

}  // namespace tamberlo

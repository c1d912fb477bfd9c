#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <unordered_map>
#include <utility>

#include "services/sync/sale_key.hpp"

namespace tamberlo {

// A map by sale key that keeps insertion order; replacing a value keeps its
// place. Each key is held once, in its entry: the index points at it. The
// version moves with every change, so a reader spread over several turns
// knows when its place may be gone.
template <class V>
class KeyedRows {
 public:
  using Entry = std::pair<SaleKey, V>;

  bool contains(const SaleKey& key) const { return index_.contains(key); }
  const V* find(const SaleKey& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &it->second->second;
  }
  void set(const SaleKey& key, V value) {
    ++version_;
    if (!replace(key, value)) append(SaleKey(key), std::move(value));
  }
  void set(SaleKey&& key, V value) {
    ++version_;
    if (!replace(key, value)) append(std::move(key), std::move(value));
  }
  bool erase(const SaleKey& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    ++version_;
    const auto entry = it->second;
    index_.erase(it);  // before the key it points at goes
    entries_.erase(entry);
    return true;
  }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  uint64_t version() const { return version_; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  KeyedRows() = default;
  KeyedRows(const KeyedRows& other) { *this = other; }
  KeyedRows& operator=(const KeyedRows& other) {
    if (this == &other) return *this;
    entries_.clear();
    index_.clear();
    ++version_;
    for (const auto& [key, value] : other) set(key, value);
    return *this;
  }
  KeyedRows(KeyedRows&&) noexcept = default;
  KeyedRows& operator=(KeyedRows&& other) noexcept {
    entries_ = std::move(other.entries_);
    index_ = std::move(other.index_);
    ++version_;
    ++other.version_;
    return *this;
  }

 private:
  bool replace(const SaleKey& key, V& value) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    it->second->second = std::move(value);
    return true;
  }
  void append(SaleKey&& key, V&& value) {
    entries_.emplace_back(std::move(key), std::move(value));
    index_.emplace(entries_.back().first, std::prev(entries_.end()));
  }

  std::list<Entry> entries_;
  uint64_t version_ = 0;
  using KeyRef = std::reference_wrapper<const SaleKey>;
  struct RefHash {
    size_t operator()(KeyRef key) const { return SaleKeyHash()(key.get()); }
  };
  struct RefEqual {
    bool operator()(KeyRef a, KeyRef b) const { return a.get() == b.get(); }
  };
  std::unordered_map<KeyRef, typename std::list<Entry>::iterator, RefHash, RefEqual> index_;
};

}  // namespace tamberlo

#pragma once

#include <iterator>
#include <list>
#include <unordered_map>
#include <utility>

#include "services/sync/sale_key.hpp"

namespace tamberlo {

// A map by sale key that keeps insertion order; replacing a value keeps its
// place.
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
    if (auto it = index_.find(key); it != index_.end()) {
      it->second->second = std::move(value);
      return;
    }
    entries_.emplace_back(key, std::move(value));
    index_.emplace(key, std::prev(entries_.end()));
  }
  bool erase(const SaleKey& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    entries_.erase(it->second);
    index_.erase(it);
    return true;
  }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  KeyedRows() = default;
  KeyedRows(const KeyedRows& other) { *this = other; }
  KeyedRows& operator=(const KeyedRows& other) {
    if (this == &other) return *this;
    entries_.clear();
    index_.clear();
    for (const auto& [key, value] : other) set(key, value);
    return *this;
  }
  KeyedRows(KeyedRows&&) noexcept = default;
  KeyedRows& operator=(KeyedRows&&) noexcept = default;

 private:
  std::list<Entry> entries_;
  std::unordered_map<SaleKey, typename std::list<Entry>::iterator, SaleKeyHash> index_;
};

}  // namespace tamberlo

#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace tamberlo {

// A hash map over text keys that iterates in insertion order. Replacing a
// value keeps the entry's place; a key that is erased and set again goes last.
// Look-ups by string_view allocate nothing.
template <class V>
class InsertionOrderedMap {
 public:
  using Entry = std::pair<const std::string, V>;
  using const_iterator = typename std::list<Entry>::const_iterator;

  InsertionOrderedMap() = default;
  // The index points into the list's nodes: moving keeps them, copying not.
  InsertionOrderedMap(InsertionOrderedMap&&) noexcept = default;
  InsertionOrderedMap& operator=(InsertionOrderedMap&&) noexcept = default;
  InsertionOrderedMap(const InsertionOrderedMap&) = delete;
  InsertionOrderedMap& operator=(const InsertionOrderedMap&) = delete;

  const V* find(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &it->second->second;
  }
  V* find(std::string_view key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &it->second->second;
  }
  bool contains(std::string_view key) const { return index_.contains(key); }
  // The entry stays at this address until it is erased.
  Entry* findEntry(std::string_view key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &*it->second;
  }

  V& assign(std::string_view key, V value) {
    if (V* existing = find(key)) {
      *existing = std::move(value);
      return *existing;
    }
    entries_.emplace_back(std::string(key), std::move(value));
    auto last = std::prev(entries_.end());
    // The view points into the list node, which never moves.
    index_.emplace(std::string_view(last->first), last);
    return last->second;
  }

  bool erase(std::string_view key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    auto node = it->second;
    index_.erase(it);
    entries_.erase(node);
    return true;
  }

  void clear() {
    index_.clear();
    entries_.clear();
  }
  void reserve(size_t count) { index_.reserve(count); }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  std::list<Entry> entries_;
  std::unordered_map<std::string_view, typename std::list<Entry>::iterator> index_;
};

}  // namespace tamberlo

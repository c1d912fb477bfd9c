/*
 * Keeps two maps in step: values_ finds an entry by key, and order_ lists the same keys by the
 * place each got when first stored. Since order_ points at the key strings inside values_, both
 * must change together.
 */
#include "platform/storage/ordered_values.hpp"

#include <utility>

namespace tamberlo {

const StoredValue* OrderedValues::find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second.value;
}

std::optional<StoredValue> OrderedValues::put(std::string_view key, StoredValue value) {
  auto it = values_.find(key);
  // A known key keeps its place: storing a, b, then a again still lists a, b.
  if (it != values_.end()) return std::exchange(it->second.value, std::move(value));
  const uint64_t place = nextPlace_++;
  it = values_.emplace(std::string(key), Entry{std::move(value), place}).first;
  order_.emplace(place, &it->first);
  return std::nullopt;
}

void OrderedValues::erase(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  // Goes first, as the place is read from the entry that the next line frees.
  order_.erase(it->second.place);
  values_.erase(it);
}

void OrderedValues::clear() {
  values_.clear();
  order_.clear();
}

std::vector<std::string> OrderedValues::keys() const {
  std::vector<std::string> keys;
  keys.reserve(order_.size());
  for (const auto& [place, key] : order_) keys.push_back(*key);
  return keys;
}

std::vector<std::string> OrderedValues::keysWithPrefix(std::string_view prefix) const {
  // The walk below runs in key order; keying the matches by place puts them back in stored order.
  std::map<uint64_t, const std::string*> found;
  for (auto it = values_.lower_bound(prefix); it != values_.end() && it->first.starts_with(prefix); ++it) {
    found.emplace(it->second.place, &it->first);
  }
  std::vector<std::string> keys;
  keys.reserve(found.size());
  for (const auto& [place, key] : found) keys.push_back(*key);
  return keys;
}

}  // namespace tamberlo

#include "platform/storage/ordered_values.hpp"

#include <algorithm>

namespace tamberlo {

const PreferenceValue* OrderedValues::find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

void OrderedValues::put(std::string_view key, PreferenceValue value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    it->second = std::move(value);
    return;
  }
  values_.emplace(std::string(key), std::move(value));
  order_.emplace_back(key);
}

void OrderedValues::erase(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  order_.erase(std::find(order_.begin(), order_.end(), key));
}

void OrderedValues::clear() {
  values_.clear();
  order_.clear();
}

}  // namespace tamberlo

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/preference_value.hpp"

namespace tamberlo {

// Keys with their values, kept in the order each key was first stored. Each
// key is held once: a store may list a hundred thousand of them.
class OrderedValues {
 public:
  OrderedValues() = default;
  // The order refers to the keys' own nodes, which a move keeps.
  OrderedValues(const OrderedValues&) = delete;
  OrderedValues& operator=(const OrderedValues&) = delete;
  OrderedValues(OrderedValues&&) noexcept = default;
  OrderedValues& operator=(OrderedValues&&) noexcept = default;

  const StoredValue* find(std::string_view key) const;
  // Gives back the value it replaces, for the caller to free where it likes.
  std::optional<StoredValue> put(std::string_view key, StoredValue value);
  void erase(std::string_view key);
  void clear();
  size_t size() const { return values_.size(); }
  std::vector<std::string> keys() const;
  // Costs the keys found, not all keys.
  std::vector<std::string> keysWithPrefix(std::string_view prefix) const;

 private:
  struct Entry {
    StoredValue value;
    uint64_t place;
  };
  std::map<std::string, Entry, std::less<>> values_;
  std::map<uint64_t, const std::string*> order_;  // the keys of values_
  uint64_t nextPlace_ = 0;
};

}  // namespace tamberlo

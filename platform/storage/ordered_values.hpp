#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/preference_value.hpp"

namespace tamberlo {

// Keys with their values, kept in the order each key was first stored.
class OrderedValues {
 public:
  const PreferenceValue* find(std::string_view key) const;
  void put(std::string_view key, PreferenceValue value);
  void erase(std::string_view key);
  void clear();
  const std::vector<std::string>& keys() const { return order_; }

 private:
  std::map<std::string, PreferenceValue, std::less<>> values_;
  std::vector<std::string> order_;
};

}  // namespace tamberlo

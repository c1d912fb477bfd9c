#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tamberlo {

// One stored value with its type; a typed getter answers only for its own type.
using PreferenceValue =
    std::variant<std::string, bool, int64_t, double, std::vector<std::string>>;

template <class T>
std::optional<T> preferenceAs(const PreferenceValue* value) {
  if (value == nullptr) return std::nullopt;
  if (const T* typed = std::get_if<T>(value)) return *typed;
  return std::nullopt;
}

}  // namespace tamberlo

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace tamberlo {

// One stored value with its type; a typed getter answers only for its own type.
using PreferenceValue = std::variant<std::string, bool, int64_t, double, std::vector<std::string>>;

template <class T>
std::optional<T> preferenceAs(const PreferenceValue* value) {
  if (value == nullptr) return std::nullopt;
  if (const T* typed = std::get_if<T>(value)) return *typed;
  return std::nullopt;
}

// A stored text, held read-only and shared: a reader of a text of tens of
// megabytes can take the stored one instead of a copy.
using SharedText = std::shared_ptr<const std::string>;

// A value as the stores keep it: a PreferenceValue with its text shared.
using StoredValue = std::variant<SharedText, bool, int64_t, double, std::vector<std::string>>;

inline StoredValue textValue(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

template <class T>
std::optional<T> preferenceAs(const StoredValue* value) {
  if (value == nullptr) return std::nullopt;
  if constexpr (std::is_same_v<T, std::string>) {
    if (const SharedText* text = std::get_if<SharedText>(value)) return **text;
  } else {
    if (const T* typed = std::get_if<T>(value)) return *typed;
  }
  return std::nullopt;
}

inline SharedText sharedTextOf(const StoredValue* value) {
  if (value == nullptr) return nullptr;
  const SharedText* text = std::get_if<SharedText>(value);
  return text ? *text : nullptr;
}

}  // namespace tamberlo

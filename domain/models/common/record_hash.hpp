#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "platform/time/date_time.hpp"

// Hash codes of records, computed over the same fields as their equality.
// A record gives `size_t hash() const`; RecordHash lets it key unordered
// containers.
namespace tamberlo {

inline void hashCombine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// Declared before any definition so that each sees the others.
template <class T>
std::size_t hashValue(const T& value);
template <class T>
std::size_t hashValue(const std::optional<T>& value);
template <class T>
std::size_t hashValue(const std::vector<T>& values);

inline std::size_t hashValue(const DateTime& value) {
  return std::hash<int64_t>{}(value.microsecondsSinceEpoch()) ^ (value.isUtc() ? 1 : 0);
}

template <class T>
std::size_t hashValue(const std::optional<T>& value) {
  return value ? hashValue(*value) + 1 : 0;
}

template <class T>
std::size_t hashValue(const std::vector<T>& values) {
  std::size_t seed = values.size();
  for (const auto& v : values) hashCombine(seed, hashValue(v));
  return seed;
}

template <class T>
std::size_t hashValue(const T& value) {
  if constexpr (requires { value.hash(); }) {
    return value.hash();
  } else {
    return std::hash<T>{}(value);
  }
}

template <class... Ts>
std::size_t hashOf(const Ts&... values) {
  std::size_t seed = 0;
  (hashCombine(seed, hashValue(values)), ...);
  return seed;
}

template <class T>
struct RecordHash {
  std::size_t operator()(const T& record) const { return record.hash(); }
};

}  // namespace tamberlo

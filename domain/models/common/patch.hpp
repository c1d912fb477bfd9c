#pragma once

#include <optional>
#include <string>

#include "domain/models/common/optional_text.hpp"

// copyWith patches: a member that is given replaces its field, one left out
// keeps it. For an optional field a given value sets it; a doubly optional
// member can also set it to none.
namespace tamberlo {

template <class T>
void applyPatch(T& field, const std::optional<T>& given) {
  if (given) field = *given;
}

template <class T>
void applyPatch(std::optional<T>& field, const std::optional<T>& given) {
  if (given) field = given;
}

inline void applyPatch(OptionalText& field, const std::optional<std::string>& given) {
  if (given) field = *given;
}

}  // namespace tamberlo

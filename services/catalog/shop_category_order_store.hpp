#pragma once

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/catalog/utf16_order.hpp"

namespace tamberlo {

// The shop's hand-made order of the category bar.
class ShopCategoryOrderStore {
 public:
  // The named categories first in their saved order, the rest after them by
  // id; every item renumbered 10, 20, 30 … in the result's order. Of items
  // sharing an id the last remains.
  template <class T, class IdOf, class Renumber>
  static std::vector<T> applyOrder(const std::vector<T>& items, IdOf idOf, const std::vector<std::string>& ordered,
                                   Renumber renumber) {
    if (items.empty() || ordered.empty()) return items;
    std::unordered_map<std::string, T> byId;
    for (const T& item : items) byId.insert_or_assign(idOf(item), item);
    std::vector<T> result;
    result.reserve(byId.size());
    auto append = [&](const T& item) { result.push_back(renumber(item, int(10 * (result.size() + 1)))); };
    for (const auto& id : ordered) {
      auto found = byId.find(id);
      if (found == byId.end()) continue;
      append(found->second);
      byId.erase(found);
    }
    std::vector<const T*> rest;
    for (const auto& [id, item] : byId) rest.push_back(&item);
    std::sort(rest.begin(), rest.end(), [&](const T* a, const T* b) { return utf16Less(idOf(*a), idOf(*b)); });
    for (const T* item : rest) append(*item);
    return result;
  }
};

}  // namespace tamberlo

#pragma once

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace tamberlo {

// The shop's hand-made order of each shelf.
class ShopShelfOrderStore {
 public:
  // The named products first in their saved order, the rest after them as they
  // came; nothing renumbered. Of items sharing an id the last remains, at the
  // place of the first.
  template <class T, class IdOf>
  static std::vector<T> applyOrder(const std::vector<T>& items, IdOf idOf, const std::vector<std::string>& ordered) {
    if (items.empty() || ordered.empty()) return items;
    std::vector<std::string> firstPlaces;
    std::unordered_map<std::string, T> byId;
    for (const T& item : items) {
      std::string id = idOf(item);
      if (!byId.contains(id)) firstPlaces.push_back(id);
      byId.insert_or_assign(std::move(id), item);
    }
    std::vector<T> result;
    result.reserve(byId.size());
    for (const auto& id : ordered) {
      auto found = byId.find(id);
      if (found == byId.end()) continue;
      result.push_back(found->second);
      byId.erase(found);
    }
    for (const auto& id : firstPlaces) {
      auto found = byId.find(id);
      if (found != byId.end()) result.push_back(found->second);
    }
    return result;
  }
};

}  // namespace tamberlo

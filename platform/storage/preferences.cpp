#include "platform/storage/preferences.hpp"

namespace tamberlo {

std::vector<std::string> Preferences::keysWithPrefix(std::string_view prefix) const {
  std::vector<std::string> found;
  for (auto& key : keys()) {
    if (key.starts_with(prefix)) found.push_back(std::move(key));
  }
  return found;
}

// The cursor is a position in keys(): fine for stores held in memory.
Preferences::TextPage Preferences::stringsWithPrefix(std::string_view prefix, int64_t from, size_t limit) const {
  const std::vector<std::string> all = keys();
  TextPage page{.next = from};
  for (auto i = static_cast<size_t>(from); i < all.size() && page.entries.size() < limit; ++i) {
    page.next = static_cast<int64_t>(i) + 1;
    if (!all[i].starts_with(prefix)) continue;
    if (auto text = getString(all[i])) page.entries.emplace_back(all[i], std::move(*text));
  }
  return page;
}

}  // namespace tamberlo

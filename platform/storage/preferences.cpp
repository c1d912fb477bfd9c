#include "platform/storage/preferences.hpp"

namespace tamberlo {

std::shared_ptr<const std::string> Preferences::getSharedString(std::string_view key) const {
  std::optional<std::string> text = getString(key);
  return text ? std::make_shared<const std::string>(std::move(*text)) : nullptr;
}

std::vector<std::string> Preferences::keysWithPrefix(std::string_view prefix) const {
  std::vector<std::string> found;
  for (auto& key : keys()) {
    if (key.starts_with(prefix)) found.push_back(std::move(key));
  }
  return found;
}

// The cursor is a position among the keys under the prefix: fine for stores
// held in memory.
Preferences::TextPage Preferences::stringsWithPrefix(std::string_view prefix, int64_t from, size_t limit) const {
  const std::vector<std::string> under = keysWithPrefix(prefix);
  TextPage page{.next = from};
  for (auto i = static_cast<size_t>(from); i < under.size() && page.entries.size() < limit; ++i) {
    page.next = static_cast<int64_t>(i) + 1;
    if (auto text = getString(under[i])) page.entries.emplace_back(under[i], std::move(*text));
  }
  return page;
}

std::vector<Preferences::TextScan> Preferences::textScans(std::string_view, int64_t, size_t) const { return {}; }

Future<bool> Preferences::commitStrings(Scheduler&, std::vector<std::pair<std::string, std::string>> entries,
                                       std::vector<std::string> removals) {
  if (!entries.empty() && !setStrings(entries)) return Future<bool>::value(false);
  for (const std::string& key : removals) {
    if (containsKey(key) && !remove(key)) return Future<bool>::value(false);
  }
  return Future<bool>::value(true);
}

}  // namespace tamberlo

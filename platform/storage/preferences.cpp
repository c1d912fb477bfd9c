/*
 * Gives a store's optional operations a plain form built on its basic getters, setters and key
 * listings. Commits run on the caller's thread and answer with a finished future, and the two scan
 * functions answer that no scan is offered.
 */
#include "platform/storage/preferences.hpp"

#include <type_traits>

namespace tamberlo {
namespace {

// Picks the setter by the type held, so an int64_t 5 goes to setInt and is not stored as a double.
bool setValue(Preferences& preferences, std::string_view key, const PreferenceValue& value) {
  return std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string>) {
          return preferences.setString(key, v);
        } else if constexpr (std::is_same_v<V, bool>) {
          return preferences.setBool(key, v);
        } else if constexpr (std::is_same_v<V, int64_t>) {
          return preferences.setInt(key, v);
        } else if constexpr (std::is_same_v<V, double>) {
          return preferences.setDouble(key, v);
        } else {
          return preferences.setStringList(key, v);
        }
      },
      value);
}

bool removeAll(Preferences& preferences, const std::vector<std::string>& removals) {
  for (const std::string& key : removals) {
    // An absent key counts as removed; the first refusal ends the loop.
    if (preferences.containsKey(key) && !preferences.remove(key)) return false;
  }
  return true;
}

}  // namespace

// Written through at once, so nothing is left waiting for commitStaged.
bool Preferences::stage(std::string_view key, PreferenceValue value) { return setValue(*this, key, value); }

bool Preferences::stageOver(std::string_view key, std::string text, std::string over) {
  // Answers true without a write when the key no longer holds `over`: with "b" stored and "a" as
  // `over`, the text is dropped. An absent key reads as nullopt, which differs from every text, so
  // it is not created.
  return getString(key) != over || setString(key, text);
}

std::shared_ptr<const std::string> Preferences::getSharedString(std::string_view key) const {
  std::optional<std::string> text = getString(key);
  // Makes a new copy on each call; a store that already holds shared texts does better to override
  // this.
  return text ? std::make_shared<const std::string>(std::move(*text)) : nullptr;
}

std::vector<std::string> Preferences::keysWithPrefix(std::string_view prefix) const {
  std::vector<std::string> found;
  for (auto& key : keys()) {
    if (key.starts_with(prefix)) found.push_back(std::move(key));
  }
  return found;
}

std::vector<std::string> Preferences::keysOfOtherTypes() const {
  std::vector<std::string> found;
  for (auto& key : keys()) {
    if (!getSharedString(key)) found.push_back(std::move(key));
  }
  return found;
}

// The cursor is a position among the keys under the prefix: fine for stores
// held in memory.
Preferences::TextPage Preferences::stringsWithPrefix(std::string_view prefix, int64_t from, size_t limit) const {
  const std::vector<std::string> under = keysWithPrefix(prefix);
  TextPage page{.next = from};
  for (auto i = static_cast<size_t>(from); i < under.size() && page.entries.size() < limit; ++i) {
    // Moves past values of other types too. With a text, an int and a text under the prefix and a
    // limit of 1, `from` 0 gives the first text and next 1; 1 skips the int, gives the last text
    // and next 3; 3 gives an empty page and keeps next 3.
    page.next = static_cast<int64_t>(i) + 1;
    if (auto text = getString(under[i])) page.entries.emplace_back(under[i], std::move(*text));
  }
  return page;
}

std::vector<Preferences::TextScan> Preferences::textScans(std::string_view, int64_t, size_t) const { return {}; }

std::optional<Preferences::KeyScan> Preferences::keysOfOtherTypesScan() const { return std::nullopt; }

Future<bool> Preferences::commitStrings(Scheduler&, std::vector<std::pair<std::string, std::string>> entries,
                                        std::vector<std::string> removals) {
  // Texts go in before the removals, so a key in both lists ends up removed.
  if (!entries.empty() && !setStrings(entries)) return Future<bool>::value(false);
  return Future<bool>::value(removeAll(*this, removals));
}

Future<bool> Preferences::commitValues(Scheduler&, std::vector<std::pair<std::string, PreferenceValue>> entries,
                                       std::vector<std::string> removals) {
  for (const auto& [key, value] : entries) {
    if (!setValue(*this, key, value)) return Future<bool>::value(false);
  }
  return Future<bool>::value(removeAll(*this, removals));
}

}  // namespace tamberlo

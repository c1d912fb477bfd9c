/*
 * Keeps typed values in memory: a getter looks the key up and answers only when the stored type
 * matches, and the single-value setters share put, while setStrings and remove test the same
 * failure switch themselves. Texts are held as shared strings, so getSharedString hands out the
 * stored one where getString copies it.
 */
#include "platform/storage/memory_preferences.hpp"

namespace tamberlo {

std::optional<std::string> MemoryPreferences::getString(std::string_view key) const {
  return preferenceAs<std::string>(values_.find(key));
}
std::shared_ptr<const std::string> MemoryPreferences::getSharedString(std::string_view key) const {
  // The caller shares ownership, so the text outlives a later overwrite or removal of the key.
  return sharedTextOf(values_.find(key));
}
std::optional<bool> MemoryPreferences::getBool(std::string_view key) const {
  return preferenceAs<bool>(values_.find(key));
}
std::optional<int64_t> MemoryPreferences::getInt(std::string_view key) const {
  return preferenceAs<int64_t>(values_.find(key));
}
std::optional<double> MemoryPreferences::getDouble(std::string_view key) const {
  return preferenceAs<double>(values_.find(key));
}
std::optional<std::vector<std::string>> MemoryPreferences::getStringList(std::string_view key) const {
  return preferenceAs<std::vector<std::string>>(values_.find(key));
}

bool MemoryPreferences::setString(std::string_view key, std::string_view value) {
  return put(key, textValue(std::string(value)));
}
bool MemoryPreferences::setBool(std::string_view key, bool value) { return put(key, value); }
bool MemoryPreferences::setInt(std::string_view key, int64_t value) { return put(key, value); }
bool MemoryPreferences::setDouble(std::string_view key, double value) { return put(key, value); }
bool MemoryPreferences::setStringList(std::string_view key, const std::vector<std::string>& value) {
  return put(key, value);
}

bool MemoryPreferences::setStrings(const std::vector<std::pair<std::string, std::string>>& entries) {
  // Tested once, before the loop, so a refused batch stores none of its entries; for a key listed
  // twice the last text wins.
  if (failWrites_) return false;
  for (const auto& [key, value] : entries) values_.put(key, textValue(value));
  return true;
}

bool MemoryPreferences::remove(std::string_view key) {
  if (failWrites_) return false;
  // An absent key still answers true, as erase does nothing for it.
  values_.erase(key);
  return true;
}

bool MemoryPreferences::containsKey(std::string_view key) const { return values_.find(key) != nullptr; }

std::vector<std::string> MemoryPreferences::keys() const { return values_.keys(); }
std::vector<std::string> MemoryPreferences::keysWithPrefix(std::string_view prefix) const {
  return values_.keysWithPrefix(prefix);
}

bool MemoryPreferences::put(std::string_view key, StoredValue value) {
  if (failWrites_) return false;
  // The value replaced comes back from this call and is dropped here.
  values_.put(key, std::move(value));
  return true;
}

}  // namespace tamberlo

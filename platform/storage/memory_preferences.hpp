/*
 * Implements the key-value interface over one OrderedValues, so lookups and key listings see the
 * same entries. What it does not override, such as staging, paging and commits, runs the base
 * class versions, which come back to these getters and setters and so meet the same refused
 * writes.
 */
#pragma once

#include "platform/storage/ordered_values.hpp"
#include "platform/storage/preferences.hpp"

namespace tamberlo {

// Preferences in memory for tests: keys in insertion order, and writes that
// can be made to fail (answer false, change nothing).
class MemoryPreferences : public Preferences {
 public:
  std::optional<std::string> getString(std::string_view key) const override;
  std::shared_ptr<const std::string> getSharedString(std::string_view key) const override;
  std::optional<bool> getBool(std::string_view key) const override;
  std::optional<int64_t> getInt(std::string_view key) const override;
  std::optional<double> getDouble(std::string_view key) const override;
  std::optional<std::vector<std::string>> getStringList(std::string_view key) const override;

  bool setString(std::string_view key, std::string_view value) override;
  bool setBool(std::string_view key, bool value) override;
  bool setInt(std::string_view key, int64_t value) override;
  bool setDouble(std::string_view key, double value) override;
  bool setStringList(std::string_view key, const std::vector<std::string>& value) override;
  bool setStrings(const std::vector<std::pair<std::string, std::string>>& entries) override;

  bool remove(std::string_view key) override;
  bool containsKey(std::string_view key) const override;
  std::vector<std::string> keys() const override;
  std::vector<std::string> keysWithPrefix(std::string_view prefix) const override;
  // Nothing to re-read: the values live only in this object.
  void reload() override {}

  // Stays in force until called with false; reads go on answering meanwhile.
  void failWrites(bool fail) { failWrites_ = fail; }

 private:
  // The single-value setters end here, so the failure switch is tested in one place for them.
  bool put(std::string_view key, StoredValue value);

  OrderedValues values_;
  bool failWrites_ = false;
};

}  // namespace tamberlo

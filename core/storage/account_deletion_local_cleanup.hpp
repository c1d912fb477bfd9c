#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tamberlo {

// Preference values by key, in store order; nullopt marks a value that is
// not a text (a flag, a number, a list).
using PreferenceSnapshot = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The keys whose value must change: each with its new text, or with nullopt
// when the key is to be removed. A key not listed stays as it is.
class CleanupPlan {
 public:
  struct Entry {
    std::string key;
    std::optional<std::string> newText;
  };

  void set(std::string key, std::optional<std::string> newText);
  void erase(std::string_view key);
  const Entry* find(std::string_view key) const;
  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<Entry> entries_;
};

// Works out what leaves the device when shops are deleted: their per-shop
// keys, their rows in the shared lists and their single records. It reads
// and writes nothing itself.
class AccountDeletionLocalCleanup {
 public:
  // Throws AccountDeletionException "invalid_local_cleanup_scope" for an
  // empty actor or a store id that is not a shop code, and
  // "local_cleanup_data_unreadable" for a shared value of the wrong shape.
  static CleanupPlan plan(const PreferenceSnapshot& values, const std::set<std::string>& storeIds,
                          std::string_view actor);
};

}  // namespace tamberlo

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/preference_value.hpp"

namespace tamberlo {

// The values that wait for a preferences file's next write, shared with the
// commits that run on workers. Such a commit takes them as they are when its
// transaction runs, not as they were when it was asked for: one that waited
// for the file's lock while a write on the loop stored newer values would
// otherwise store the older ones over them.
class StagedValues {
 public:
  struct Entry {
    std::string key;
    PreferenceValue value;
    // Raised by every put: tells a value staged again from the one stored.
    uint64_t generation = 0;
  };

  void put(std::string_view key, PreferenceValue value);
  std::optional<PreferenceValue> find(std::string_view key) const;
  bool contains(std::string_view key) const;
  bool empty() const;
  std::vector<Entry> snapshot() const;
  // Drops the entries a commit stored, but not a value staged since.
  void settle(const std::vector<Entry>& stored);
  void clear();

 private:
  struct Waiting {
    PreferenceValue value;
    uint64_t generation = 0;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Waiting, std::less<>> values_;
  uint64_t generation_ = 0;
};

}  // namespace tamberlo

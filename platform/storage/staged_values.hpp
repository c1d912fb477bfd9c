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
    // Stored only over this text (see Preferences::stageOver).
    std::optional<std::string> over;
  };

  void put(std::string_view key, PreferenceValue value);
  // A text staged again over one that waits keeps that one's `over`: the
  // file still holds it.
  void putOver(std::string_view key, std::string text, std::string over);
  std::optional<PreferenceValue> find(std::string_view key) const;
  bool contains(std::string_view key) const;
  bool empty() const;
  std::vector<Entry> snapshot() const;
  // Drops the entries a commit stored, but not a value staged since.
  void settle(const std::vector<Entry>& stored);
  // Drops one entry unless it was staged again since.
  void drop(const Entry& entry);
  void clear();

 private:
  struct Waiting {
    PreferenceValue value;
    uint64_t generation = 0;
    std::optional<std::string> over;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Waiting, std::less<>> values_;
  uint64_t generation_ = 0;
};

}  // namespace tamberlo

/*
 * Keeps the newest value staged for a key until a commit reports it stored. A commit works from
 * snapshot and hands what it wrote to settle; the mutex is free in between, so a key may be staged
 * again meanwhile, and the generation tells the two apart.
 */
#include "platform/storage/staged_values.hpp"

namespace tamberlo {

void StagedValues::put(std::string_view key, PreferenceValue value) {
  const std::lock_guard lock(mutex_);
  // Replaces the waiting entry whole: an `over` left by putOver goes too, and the value becomes
  // unconditional.
  values_.insert_or_assign(std::string(key), Waiting{std::move(value), ++generation_, std::nullopt});
}

void StagedValues::putOver(std::string_view key, std::string text, std::string over) {
  const std::lock_guard lock(mutex_);
  auto waiting = values_.find(key);
  if (waiting == values_.end()) {
    values_.emplace(std::string(key), Waiting{std::move(text), ++generation_, std::move(over)});
    return;
  }
  // Over a value that waits without one, the file holds neither: it stays
  // unconditional.
  waiting->second.value = std::move(text);
  // `over` stays as it was: B staged over A, then C over B, waits as C over A.
  waiting->second.generation = ++generation_;
}

std::optional<PreferenceValue> StagedValues::find(std::string_view key) const {
  const std::lock_guard lock(mutex_);
  const auto waiting = values_.find(key);
  if (waiting == values_.end()) return std::nullopt;
  return waiting->second.value;
}

bool StagedValues::contains(std::string_view key) const {
  const std::lock_guard lock(mutex_);
  return values_.find(key) != values_.end();
}

bool StagedValues::empty() const {
  const std::lock_guard lock(mutex_);
  return values_.empty();
}

std::vector<StagedValues::Entry> StagedValues::snapshot() const {
  const std::lock_guard lock(mutex_);
  std::vector<Entry> entries;
  entries.reserve(values_.size());
  for (const auto& [key, waiting] : values_)
    entries.push_back(Entry{key, waiting.value, waiting.generation, waiting.over});
  return entries;
}

void StagedValues::settle(const std::vector<Entry>& stored) {
  const std::lock_guard lock(mutex_);
  for (const Entry& entry : stored) {
    const auto waiting = values_.find(entry.key);
    // An entry taken at generation 4 does not match a key staged again at 5, so the newer value
    // goes on waiting.
    if (waiting != values_.end() && waiting->second.generation == entry.generation) values_.erase(waiting);
  }
}

// settle takes the mutex itself; locking here as well would deadlock, since std::mutex is not
// recursive.
void StagedValues::drop(const Entry& entry) { settle({entry}); }

void StagedValues::clear() {
  const std::lock_guard lock(mutex_);
  values_.clear();
}

}  // namespace tamberlo

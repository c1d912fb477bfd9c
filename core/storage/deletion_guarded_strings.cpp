#include "core/storage/deletion_guarded_strings.hpp"

#include <functional>
#include <memory>
#include <optional>

#include "core/shell_errors.hpp"
#include "core/storage/account_deletion_exception.hpp"

namespace tamberlo {

namespace {

using Batch = std::vector<std::pair<std::string, std::string>>;

// The checked texts with their keys, in entry order.
Batch batchOf(const std::vector<std::string>& keys, std::vector<std::optional<std::string>>& checked) {
  Batch batch;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (checked[i]) batch.emplace_back(keys[i], std::move(*checked[i]));
  }
  return batch;
}

}  // namespace

// Every entry goes through the fence's chain; the last one's write commits
// what the fence let through, so no fence change can fall between an entry's
// check and its commit. When the fence refuses that last entry, the entries
// it let through go round again.
Future<std::vector<bool>> deletionGuardedSetStrings(AccountDeletionLocalFence& fence, Preferences& preferences,
                                                    std::vector<std::pair<std::string, std::string>> entries,
                                                    std::string failure) {
  CommitStrings commit = [&preferences](Batch batch) { return Future<bool>::value(preferences.setStrings(batch)); };
  return deletionGuardedCommitStrings(fence, std::move(commit), std::move(entries), std::move(failure));
}

Future<std::vector<bool>> deletionGuardedCommitStrings(AccountDeletionLocalFence& fence, CommitStrings commit,
                                                       std::vector<std::pair<std::string, std::string>> entries,
                                                       std::string failure) {
  // Shared with the fence's chain, which may outlive this call.
  const auto commitNow = std::make_shared<CommitStrings>(std::move(commit));
  auto keys = std::make_shared<std::vector<std::string>>();
  for (const auto& entry : entries) keys->push_back(entry.first);
  std::vector<bool> refused(entries.size(), false);
  std::vector<size_t> pending;
  for (size_t i = 0; i < entries.size(); ++i) pending.push_back(i);
  while (!pending.empty()) {
    // The texts the fence let through, by entry, moved rather than copied
    // (they can be tens of megabytes); a later round starts from them.
    auto checked = std::make_shared<std::vector<std::optional<std::string>>>(entries.size());
    std::vector<Future<bool>> guarded;
    for (size_t n = 0; n < pending.size(); ++n) {
      const size_t entry = pending[n];
      const bool last = n + 1 == pending.size();
      std::function<Future<bool>(std::string)> store = [commitNow, keys, checked, entry, last](std::string text) {
        (*checked)[entry] = std::move(text);
        return last ? (*commitNow)(batchOf(*keys, *checked)) : Future<bool>::value(true);
      };
      auto& [key, text] = entries[entry];
      guarded.push_back(fence.guardedText<bool>(key, std::move(text), std::move(store)));
    }
    std::vector<size_t> letThrough;
    bool committed = false;
    for (size_t n = 0; n < pending.size(); ++n) {
      bool stored = false;
      try {
        stored = co_await guarded[n];
      } catch (const AccountDeletionException& e) {
        if (e.code() != "store_deleted") throw;
        refused[pending[n]] = true;
        continue;
      }
      if (!stored) throw StateError(failure);
      letThrough.push_back(pending[n]);
      committed = n + 1 == pending.size();
    }
    if (committed) break;
    for (size_t entry : letThrough) entries[entry].second = std::move(*(*checked)[entry]);
    pending = std::move(letThrough);
  }
  co_return refused;
}

}  // namespace tamberlo

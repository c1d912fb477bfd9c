#include "core/storage/deletion_guarded_strings.hpp"

#include <functional>
#include <memory>

#include "core/shell_errors.hpp"
#include "core/storage/account_deletion_exception.hpp"

namespace tamberlo {

namespace {

using Batch = std::vector<std::pair<std::string, std::string>>;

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
  std::vector<bool> refused(entries.size(), false);
  std::vector<size_t> pending;
  for (size_t i = 0; i < entries.size(); ++i) pending.push_back(i);
  while (!pending.empty()) {
    auto batch = std::make_shared<Batch>();
    std::vector<Future<bool>> guarded;
    for (size_t n = 0; n < pending.size(); ++n) {
      const bool last = n + 1 == pending.size();
      const std::string& key = entries[pending[n]].first;
      std::function<Future<bool>(const std::string&)> store = [commitNow, batch, last, key](const std::string& text) {
        batch->emplace_back(key, text);
        return last ? (*commitNow)(std::move(*batch)) : Future<bool>::value(true);
      };
      guarded.push_back(fence.guardedText<bool>(key, entries[pending[n]].second, std::move(store)));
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
    pending = committed ? std::vector<size_t>() : std::move(letThrough);
  }
  co_return refused;
}

}  // namespace tamberlo

#include "core/storage/deletion_guarded_strings.hpp"

#include <functional>
#include <memory>

#include "core/shell_errors.hpp"

namespace tamberlo {

namespace {

using Batch = std::vector<std::pair<std::string, std::string>>;

}  // namespace

Future<std::vector<bool>> deletionGuardedSetStrings(AccountDeletionLocalFence& fence, Preferences& preferences,
                                                    std::vector<std::pair<std::string, std::string>> entries,
                                                    std::string failure) {
  CommitStrings commit = [&preferences](Batch batch) { return Future<bool>::value(preferences.setStrings(batch)); };
  return deletionGuardedCommitStrings(fence, std::move(commit), std::move(entries), std::move(failure));
}

// Every entry is checked in one step of the fence's chain, which then
// commits what the fence let through, so no fence change can fall between
// an entry's check and its commit.
Future<std::vector<bool>> deletionGuardedCommitStrings(AccountDeletionLocalFence& fence, CommitStrings commit,
                                                       std::vector<std::pair<std::string, std::string>> entries,
                                                       std::string failure) {
  auto keys = std::make_shared<std::vector<std::string>>();
  for (const auto& entry : entries) keys->push_back(entry.first);
  auto refused = std::make_shared<std::vector<bool>>(entries.size(), false);
  const Future<bool> stored = fence.guardedTexts<bool>(
      std::move(entries), [commit = std::move(commit), keys, refused](AccountDeletionLocalFence::CheckedTexts checked) {
        Batch batch;
        for (size_t at = 0; at < checked.size(); ++at) {
          if (checked[at]) {
            batch.emplace_back((*keys)[at], std::move(*checked[at]));
          } else {
            (*refused)[at] = true;
          }
        }
        // Nothing the fence let through: nothing to commit.
        return batch.empty() ? Future<bool>::value(true) : commit(std::move(batch));
      });
  const bool written = co_await stored;
  if (!written) throw StateError(failure);
  co_return *refused;
}

}  // namespace tamberlo

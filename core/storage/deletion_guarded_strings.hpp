#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/storage/account_deletion_local_fence.hpp"
#include "platform/async/future.hpp"
#include "platform/storage/preferences.hpp"

namespace tamberlo {

// Stores many single-record texts in one transaction, each passed through
// the write fence. Answers per entry whether the fence refused it (its shop
// is fenced); fails with StateError(`failure`) when storage refuses the
// write.
Future<std::vector<bool>> deletionGuardedSetStrings(AccountDeletionLocalFence& fence, Preferences& preferences,
                                                    std::vector<std::pair<std::string, std::string>> entries,
                                                    std::string failure);

// As above, the texts the fence lets through going to `commit`, which
// answers once they are durable (see Preferences::commitStrings); the fence
// changes nothing until it has answered.
using CommitStrings = std::function<Future<bool>(std::vector<std::pair<std::string, std::string>>)>;
Future<std::vector<bool>> deletionGuardedCommitStrings(AccountDeletionLocalFence& fence, CommitStrings commit,
                                                       std::vector<std::pair<std::string, std::string>> entries,
                                                       std::string failure);

}  // namespace tamberlo

#pragma once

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

}  // namespace tamberlo

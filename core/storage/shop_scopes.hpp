#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamberlo {

// The shops a write of `value` under `key` may concern: the shop the key
// names and, for keys holding rows of shops, every shop code the rows give
// as their owner, each once. It may name more shops than own rows (the
// clean-up plan decides what goes); never fewer. Throws
// AccountDeletionException "local_cleanup_data_unreadable" for rows that are
// not JSON. Safe on any thread.
std::vector<std::string> shopScopesOf(std::string_view key, const std::string& value);

}  // namespace tamberlo

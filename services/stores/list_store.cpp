/*
 * Builds row ids; length 10 keeps a UUID's first hyphen and nine hex digits.
 */
#include "services/stores/list_store.hpp"

#include "platform/uuid/uuid.hpp"

namespace tamberlo {

std::string newListRowId(const std::string& prefix, size_t length) { return prefix + newUuidV4().substr(0, length); }

}  // namespace tamberlo

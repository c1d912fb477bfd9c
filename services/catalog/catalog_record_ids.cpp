/*
 * Ids hold 32 random bits in hex, and a duplicate is not checked for.
 */
#include "services/catalog/catalog_record_ids.hpp"

#include "platform/uuid/uuid.hpp"

namespace tamberlo {

std::string newProductId() { return "p_" + newUuidV4().substr(0, 8); }
std::string newCategoryId() { return "c_" + newUuidV4().substr(0, 8); }

}  // namespace tamberlo

#pragma once

#include <string>

namespace tamberlo {

// "p_" and "c_" followed by the first 8 characters of a new random UUID.
std::string newProductId();
std::string newCategoryId();

}  // namespace tamberlo

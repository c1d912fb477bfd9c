#pragma once

#include <cstddef>
#include <string>

#include "platform/codec/bytes.hpp"

namespace tamberlo {

// Bytes from the operating system's cryptographically secure generator.
// Throws std::runtime_error if the generator cannot deliver.
Bytes secureRandomBytes(size_t count);

// Decimal digits from the same generator, each uniform over 0 to 9.
std::string secureRandomDigits(size_t count);

}  // namespace tamberlo

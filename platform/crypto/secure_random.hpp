#pragma once

#include <cstddef>

#include "platform/codec/bytes.hpp"

namespace tamberlo {

// Bytes from the operating system's cryptographically secure generator.
// Throws std::runtime_error if the generator cannot deliver.
Bytes secureRandomBytes(size_t count);

}  // namespace tamberlo

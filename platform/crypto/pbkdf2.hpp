#pragma once

#include <cstdint>

#include "platform/codec/bytes.hpp"

namespace tamberlo {

// PBKDF2 (RFC 8018) with HMAC-SHA-256: `length` bytes from the password,
// the salt and the iteration count. Slow on purpose; keep it off the loop.
Bytes pbkdf2HmacSha256(ByteView password, ByteView salt, uint32_t iterations, size_t length);

}  // namespace tamberlo

#pragma once

#include <string>

#include "platform/codec/bytes.hpp"

namespace tamberlo {

// HMAC (RFC 2104) over SHA-1 and SHA-256; the *Hex forms are lower-case.
Bytes hmacSha1(ByteView key, ByteView message);
Bytes hmacSha256(ByteView key, ByteView message);
std::string hmacSha1Hex(ByteView key, ByteView message);
std::string hmacSha256Hex(ByteView key, ByteView message);

// Compares two MACs in time that does not depend on where they differ.
bool constantTimeEquals(ByteView a, ByteView b);

}  // namespace tamberlo

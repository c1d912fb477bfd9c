#pragma once

#include <string>

#include "platform/codec/bytes.hpp"

namespace tamberlo {

// SHA-1 (20 bytes) and SHA-256 (32 bytes); the *Hex forms are lower-case.
Bytes sha1(ByteView data);
Bytes sha256(ByteView data);
std::string sha1Hex(ByteView data);
std::string sha256Hex(ByteView data);

}  // namespace tamberlo

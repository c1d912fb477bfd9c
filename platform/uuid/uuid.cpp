/*
 * Fixes the version and variant bits in sixteen random bytes, then cuts their hex text into the
 * UUID groups.
 */
#include "platform/uuid/uuid.hpp"

#include "platform/codec/hex.hpp"
#include "platform/crypto/secure_random.hpp"

namespace tamberlo {

std::string newUuidV4() {
  Bytes bytes = secureRandomBytes(16);
  // The low nibble stays random: 0xAB becomes 0x4B.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // variant 10xx
  std::string hex = hexEncode(bytes);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

}  // namespace tamberlo

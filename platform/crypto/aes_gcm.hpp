#pragma once

#include <optional>

#include "platform/codec/bytes.hpp"

namespace tamberlo {

inline constexpr size_t kAesGcmKeyBytes = 32;
inline constexpr size_t kAesGcmNonceBytes = 12;
inline constexpr size_t kAesGcmTagBytes = 16;

// AES-256-GCM under a 32-byte key with a fresh random 12-byte nonce: the
// nonce, the ciphertext and the 16-byte tag, in that order. The associated
// data is authenticated, not stored. Throws std::runtime_error when the
// library fails.
Bytes aesGcmSeal(ByteView key, ByteView plain, ByteView associatedData);
// The plain bytes of a sealed blob; none when it is too short, altered, or
// sealed under another key or other associated data.
std::optional<Bytes> aesGcmOpen(ByteView key, ByteView sealed, ByteView associatedData);

}  // namespace tamberlo

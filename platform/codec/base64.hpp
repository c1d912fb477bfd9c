#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/codec/bytes.hpp"

namespace tamberlo {

// Base64 (RFC 4648 §4) and its URL-safe alphabet (§5). Decoding accepts
// text with or without "=" padding and answers nullopt for any other
// character, misplaced padding or an impossible length.
std::string base64Encode(ByteView bytes, bool padded = true);
std::optional<Bytes> base64Decode(std::string_view text);

std::string base64UrlEncode(ByteView bytes, bool padded = true);
std::optional<Bytes> base64UrlDecode(std::string_view text);

}  // namespace tamberlo

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/codec/bytes.hpp"

namespace tamberlo {

// Lower-case hex, two digits a byte.
std::string hexEncode(ByteView bytes);
// Accepts either case; nullopt for an odd length or a non-hex character.
std::optional<Bytes> hexDecode(std::string_view text);

}  // namespace tamberlo

#pragma once

#include <string>
#include <string_view>

namespace tamberlo {

// Code points of a UTF-8 text; a broken or cut sequence reads as one U+FFFD
// per byte, so any bytes decode.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);

}  // namespace tamberlo

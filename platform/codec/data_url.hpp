#pragma once

#include <string>
#include <string_view>

#include "platform/codec/bytes.hpp"

namespace tamberlo {

// A data URL (RFC 2397) as read: its media type, lower-cased and without
// parameters ("text/plain" when none is given), and its content.
struct DataUrl {
  std::string mediaType;
  Bytes content;
};

// Reads "data:[<media type>][;base64],<data>" with the data percent-encoded
// or in Base64. Throws FormatError for anything else.
DataUrl parseDataUrl(std::string_view text);

// "data:" + media type + ";base64," + Base64 of the content.
std::string base64DataUrl(std::string_view mediaType, ByteView content);

}  // namespace tamberlo

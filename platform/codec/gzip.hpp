#pragma once

#include <optional>
#include <stdexcept>

#include "platform/codec/bytes.hpp"

namespace tamberlo {

// Data that is not a whole, intact gzip stream.
class GzipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The gzip file format (RFC 1952), as gzip(1) writes and reads it.
Bytes gzipCompress(ByteView data);
// Throws GzipError for data that is not gzip, is truncated or fails its CRC.
Bytes gzipDecompress(ByteView data);
// The same, giving up (nullopt) as soon as more than `limit` bytes come out.
std::optional<Bytes> gzipDecompressAtMost(ByteView data, size_t limit);

}  // namespace tamberlo

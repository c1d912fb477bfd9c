/*
 * Compresses and expands gzip data with zlib, in loops that feed the input in pieces and grow the
 * output by one chunk a round. In both directions `remaining` counts the input not yet handed to
 * zlib, and avail_in what zlib has still to take. The unlimited decompression is the limited one
 * with the largest possible limit.
 */
#include "platform/codec/gzip.hpp"

#include <zlib.h>

#include <limits>
#include <string>

namespace tamberlo {
namespace {

// zlib's window bits plus 16: a gzip header and trailer instead of zlib's.
constexpr int kGzipWindowBits = 15 + 16;
constexpr size_t kChunk = 64 * 1024;

// zlib counts in uInt; feed larger inputs in pieces.
uInt chunkOf(size_t remaining) {
  return static_cast<uInt>(std::min<size_t>(remaining, std::numeric_limits<uInt>::max()));
}

}  // namespace

Bytes gzipCompress(ByteView data) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw GzipError("gzip: cannot start compression");
  }
  Bytes out;
  // zlib declares next_in without const but only reads through it here.
  stream.next_in = const_cast<Bytef*>(data.data());
  size_t remaining = data.size();
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (stream.avail_in == 0 && remaining > 0) {
      stream.avail_in = chunkOf(remaining);
      remaining -= stream.avail_in;
    }
    size_t before = out.size();
    out.resize(before + kChunk);
    stream.next_out = out.data() + before;
    stream.avail_out = kChunk;
    // Z_FINISH is passed only when all input has been handed over and taken in. It is then
    // repeated until deflate answers Z_STREAM_END, as the pending output may need several chunks.
    rc = deflate(&stream, remaining == 0 && stream.avail_in == 0 ? Z_FINISH : Z_NO_FLUSH);
    // Cuts the chunk back to what was written: 100 bytes leave avail_out at 65436, so the size
    // becomes before + 100.
    out.resize(before + kChunk - stream.avail_out);
    if (rc == Z_STREAM_ERROR) break;
  }
  deflateEnd(&stream);
  if (rc != Z_STREAM_END) throw GzipError("gzip: compression failed");
  return out;
}

// No output can exceed the largest size_t, so the optional holds a value whenever the call
// returns.
Bytes gzipDecompress(ByteView data) { return *gzipDecompressAtMost(data, std::numeric_limits<size_t>::max()); }

std::optional<Bytes> gzipDecompressAtMost(ByteView data, size_t limit) {
  z_stream stream{};
  if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) {
    throw GzipError("gzip: cannot start decompression");
  }
  Bytes out;
  stream.next_in = const_cast<Bytef*>(data.data());
  size_t remaining = data.size();
  int rc = Z_OK;
  while (rc == Z_OK) {
    if (stream.avail_in == 0) {
      if (remaining == 0) break;  // input ended before the stream did
      stream.avail_in = chunkOf(remaining);
      remaining -= stream.avail_in;
    }
    size_t before = out.size();
    out.resize(before + kChunk);
    stream.next_out = out.data() + before;
    stream.avail_out = kChunk;
    rc = inflate(&stream, Z_NO_FLUSH);
    out.resize(before + kChunk - stream.avail_out);
    // Tested after each round, so the output passes the limit by one chunk at most. Exactly
    // `limit` bytes are still accepted.
    if (out.size() > limit) {
      // Stops a bomb here, before it inflates whole.
      inflateEnd(&stream);
      return std::nullopt;
    }
    // Z_BUF_ERROR only says that no progress was possible. With input still to feed, the loop goes
    // on to the next piece.
    if (rc == Z_BUF_ERROR && stream.avail_in == 0 && remaining > 0) rc = Z_OK;
  }
  // zlib sets no message when the input merely stops early, hence the default text.
  std::string reason = stream.msg != nullptr ? stream.msg : "truncated data";
  inflateEnd(&stream);
  if (rc != Z_STREAM_END) throw GzipError("gzip: " + reason);
  return out;
}

}  // namespace tamberlo

/*
 * Hashes bytes with SHA-1 or SHA-256 through one OpenSSL helper that takes the algorithm; the text
 * forms pass the raw digest to hexEncode.
 */
#include "platform/crypto/digest.hpp"

#include <openssl/evp.h>

#include <stdexcept>

#include "platform/codec/hex.hpp"

namespace tamberlo {
namespace {

Bytes digest(const EVP_MD* md, ByteView data) {
  // EVP_Digest is not told the buffer's size, so the buffer must already fit the algorithm's
  // digest.
  Bytes out(EVP_MD_get_size(md));
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &size, md, nullptr) != 1) {
    throw std::runtime_error("digest failed");
  }
  out.resize(size);
  return out;
}

}  // namespace

Bytes sha1(ByteView data) { return digest(EVP_sha1(), data); }
Bytes sha256(ByteView data) { return digest(EVP_sha256(), data); }
std::string sha1Hex(ByteView data) { return hexEncode(sha1(data)); }
std::string sha256Hex(ByteView data) { return hexEncode(sha256(data)); }

}  // namespace tamberlo

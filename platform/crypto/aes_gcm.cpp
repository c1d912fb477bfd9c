/*
 * Seals bytes with AES-256-GCM into a single blob and opens such blobs again, using OpenSSL.
 * Sealing writes a new nonce, the ciphertext and the tag one after another; opening takes them
 * apart by their fixed sizes. Both must feed the associated data before the text, and in the same
 * form, or the tag will not match.
 */
#include "platform/crypto/aes_gcm.hpp"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

#include "platform/crypto/secure_random.hpp"

namespace tamberlo {
namespace {

using GcmContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

GcmContext newGcmContext() {
  // The unique_ptr frees the context on every way out, exceptions included.
  GcmContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) throw std::runtime_error("aes-gcm: no cipher context");
  return ctx;
}

int gcmLength(size_t n) { return static_cast<int>(n); }

void requireGcmKey(ByteView key) {
  if (key.size() != kAesGcmKeyBytes) throw std::invalid_argument("aes-gcm: the key must be 32 bytes");
}

}  // namespace

Bytes aesGcmSeal(ByteView key, ByteView plain, ByteView associatedData) {
  requireGcmKey(key);
  // GCM loses its protection when a nonce repeats under the same key, so each call draws its own.
  const Bytes nonce = secureRandomBytes(kAesGcmNonceBytes);
  GcmContext ctx = newGcmContext();
  Bytes out(nonce);
  // The nonce stays in front as the buffer grows: 5 plain bytes make 12 + 5 + 16 = 33.
  out.resize(kAesGcmNonceBytes + plain.size() + kAesGcmTagBytes);
  int written = 0;
  int extra = 0;
  // The order is fixed. An update with a null output takes its input as associated data, the next
  // one encrypts, and the tag can be fetched only after the final call.
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &written, associatedData.data(), gcmLength(associatedData.size())) != 1 ||
      EVP_EncryptUpdate(ctx.get(), out.data() + kAesGcmNonceBytes, &written, plain.data(), gcmLength(plain.size())) !=
          1 ||
      EVP_EncryptFinal_ex(ctx.get(), out.data() + kAesGcmNonceBytes + written, &extra) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, gcmLength(kAesGcmTagBytes),
                          out.data() + kAesGcmNonceBytes + plain.size()) != 1) {
    throw std::runtime_error("aes-gcm: encryption failed");
  }
  return out;
}

std::optional<Bytes> aesGcmOpen(ByteView key, ByteView sealed, ByteView associatedData) {
  requireGcmKey(key);
  // Also keeps the subtraction below from wrapping around. Exactly 28 bytes pass and leave a
  // ciphertext of size 0.
  if (sealed.size() < kAesGcmNonceBytes + kAesGcmTagBytes) return std::nullopt;
  const size_t cipherSize = sealed.size() - kAesGcmNonceBytes - kAesGcmTagBytes;
  GcmContext ctx = newGcmContext();
  Bytes plain(cipherSize);
  // Copied because the control call takes a non-const pointer.
  Bytes tag(sealed.end() - kAesGcmTagBytes, sealed.end());
  int written = 0;
  int extra = 0;
  // The tag must be set before the final call, which compares it. Until that succeeds the
  // decrypted bytes are unverified, so a failure at any step returns none of them.
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), sealed.data()) != 1 ||
      EVP_DecryptUpdate(ctx.get(), nullptr, &written, associatedData.data(), gcmLength(associatedData.size())) != 1 ||
      EVP_DecryptUpdate(ctx.get(), plain.data(), &written, sealed.data() + kAesGcmNonceBytes, gcmLength(cipherSize)) !=
          1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, gcmLength(kAesGcmTagBytes), tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), plain.data() + written, &extra) != 1) {
    return std::nullopt;
  }
  return plain;
}

}  // namespace tamberlo

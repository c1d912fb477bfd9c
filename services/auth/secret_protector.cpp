#include "services/auth/secret_protector.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

#include "platform/codec/base64.hpp"
#include "platform/crypto/secure_random.hpp"

namespace tamberlo {
namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
// Binds a blob to its use, so that it cannot be moved to another kind of field.
constexpr std::string_view kAssociatedData = "tamberlo-stored-secret-v1";

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext() {
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) throw std::runtime_error("secret protector: no cipher context");
  return ctx;
}

[[noreturn]] void fail(const char* what) { throw std::runtime_error(std::string("secret protector: ") + what); }

int len(size_t n) { return static_cast<int>(n); }

Bytes encrypt(const Bytes& key, std::string_view plain) {
  const Bytes nonce = secureRandomBytes(kNonceBytes);
  CipherContext ctx = newContext();
  Bytes out(nonce);
  out.resize(kNonceBytes + plain.size() + kTagBytes);
  int written = 0;
  int extra = 0;
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &written, reinterpret_cast<const uint8_t*>(kAssociatedData.data()),
                        len(kAssociatedData.size())) != 1 ||
      EVP_EncryptUpdate(ctx.get(), out.data() + kNonceBytes, &written,
                        reinterpret_cast<const uint8_t*>(plain.data()), len(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonceBytes + written, &extra) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, len(kTagBytes),
                          out.data() + kNonceBytes + plain.size()) != 1) {
    fail("encryption failed");
  }
  return out;
}

std::string decrypt(const Bytes& key, const Bytes& blob) {
  if (blob.size() < kNonceBytes + kTagBytes) fail("protected value too short");
  const size_t cipherSize = blob.size() - kNonceBytes - kTagBytes;
  CipherContext ctx = newContext();
  std::string plain(cipherSize, '\0');
  Bytes tag(blob.end() - kTagBytes, blob.end());
  int written = 0;
  int extra = 0;
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), blob.data()) != 1 ||
      EVP_DecryptUpdate(ctx.get(), nullptr, &written, reinterpret_cast<const uint8_t*>(kAssociatedData.data()),
                        len(kAssociatedData.size())) != 1 ||
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<uint8_t*>(plain.data()), &written, blob.data() + kNonceBytes,
                        len(cipherSize)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, len(kTagBytes), tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<uint8_t*>(plain.data()) + written, &extra) != 1) {
    fail("protected value does not decrypt");
  }
  return plain;
}

// Creates the key file with owner-only permissions; false when another
// process made it first.
bool createKeyFile(const std::filesystem::path& path, const Bytes& key) {
  std::filesystem::create_directories(path.parent_path());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    fail("cannot create the key file");
  }
  const bool ok = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) {
    std::filesystem::remove(path);
    fail("cannot write the key file");
  }
  return true;
}

}  // namespace

std::filesystem::path SecretProtector::keyPath() const { return appSupport_.folder(kKeyFolder) / kKeyFile; }

std::optional<Bytes> SecretProtector::readKey() const {
  const int fd = ::open(keyPath().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    fail("cannot open the key file");
  }
  Bytes key(kKeyBytes + 1);
  const ssize_t got = ::read(fd, key.data(), key.size());
  ::close(fd);
  if (got != static_cast<ssize_t>(kKeyBytes)) fail("the key file is damaged");
  key.resize(kKeyBytes);
  return key;
}

const Bytes& SecretProtector::key(bool create) {
  if (key_) return *key_;
  key_ = readKey();
  if (!key_ && create) {
    const Bytes fresh = secureRandomBytes(kKeyBytes);
    key_ = createKeyFile(keyPath(), fresh) ? fresh : readKey();
  }
  if (!key_) fail("no device key");
  return *key_;
}

std::string SecretProtector::protect(std::string_view secret) {
  if (secret.empty()) return {};
  return std::string(kProtectedPrefix) + base64Encode(encrypt(key(true), secret));
}

std::string SecretProtector::reveal(std::string_view stored) {
  if (!isProtected(stored)) return std::string(stored);
  const std::optional<Bytes> blob = base64Decode(stored.substr(kProtectedPrefix.size()));
  if (!blob) fail("protected value is not Base64");
  return decrypt(key(false), *blob);
}

}  // namespace tamberlo

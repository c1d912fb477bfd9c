/*
 * Seals secrets under one device key with AES-GCM and opens them again. protect() and reveal()
 * both get the key from key(), which reads the key file on first use and then keeps the bytes in
 * key_. Sealing may create the file; opening may not. Failures leave through fail() as
 * std::runtime_error.
 */
#include "services/auth/secret_protector.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

#include "platform/codec/base64.hpp"
#include "platform/crypto/aes_gcm.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/files/owner_only_folder.hpp"

namespace tamberlo {
namespace {

constexpr size_t kKeyBytes = kAesGcmKeyBytes;
// Binds a blob to its use, so that it cannot be moved to another kind of field.
constexpr std::string_view kAssociatedData = "tamberlo-stored-secret-v1";

[[noreturn]] void fail(const char* what) { throw std::runtime_error(std::string("secret protector: ") + what); }

// Creates the key file with owner-only permissions; false when another
// process made it first.
bool createKeyFile(const std::filesystem::path& path, const Bytes& key) {
  makeOwnerOnlyFolder(path.parent_path());
  // O_EXCL makes the open fail with EEXIST when the file is there, so an existing key is not
  // overwritten. O_NOFOLLOW refuses a symbolic link in its place.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    fail("cannot create the key file");
  }
  // The key is flushed to disk before it is used, since a secret sealed under a lost key cannot be
  // opened again.
  const bool ok = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) {
    // A partial file left behind would make every later readKey() fail on its length.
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
    // A missing file is the one failure reported as nothing. The others throw, so that key() does
    // not go on to make a new key.
    if (errno == ENOENT) return std::nullopt;
    fail("cannot open the key file");
  }
  // One spare byte exposes a file that is too long: with a 32-byte key, a longer file reads as 33
  // and is refused.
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
    // When another process created the file first, its key is read and the fresh one dropped, so
    // both seal under the same key.
    key_ = createKeyFile(keyPath(), fresh) ? fresh : readKey();
  }
  if (!key_) fail("no device key");
  return *key_;
}

std::string SecretProtector::protect(std::string_view secret) {
  if (secret.empty()) return {};
  return std::string(kProtectedPrefix) + base64Encode(aesGcmSeal(key(true), secret, kAssociatedData));
}

std::string SecretProtector::reveal(std::string_view stored) {
  if (!isProtected(stored)) return std::string(stored);
  const std::optional<Bytes> blob = base64Decode(stored.substr(kProtectedPrefix.size()));
  if (!blob) fail("protected value is not Base64");
  // Passing false keeps a missing key an error: a newly made key could not open this blob.
  const std::optional<Bytes> plain = aesGcmOpen(key(false), *blob, kAssociatedData);
  if (!plain)
    fail(blob->size() < kAesGcmNonceBytes + kAesGcmTagBytes ? "protected value too short"
                                                            : "protected value does not decrypt");
  return textOf(*plain);
}

}  // namespace tamberlo

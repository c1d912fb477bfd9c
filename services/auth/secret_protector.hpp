#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/codec/bytes.hpp"
#include "platform/files/app_support_directory.hpp"

namespace tamberlo {

// Keeps a stored secret (the two-factor secret of a local account) out of
// the clear: AES-256-GCM under a device key in a file that only the user may
// read (mode 0600) in the application-support folder. The key is made on the
// first protect().
class SecretProtector {
 public:
  static constexpr std::string_view kProtectedPrefix = "enc1:";
  static constexpr std::string_view kKeyFolder = "tamberlo-device-keys-v1";
  static constexpr std::string_view kKeyFile = "secret.key";

  explicit SecretProtector(AppSupportDirectory appSupport) : appSupport_(std::move(appSupport)) {}

  // "enc1:" + Base64 of nonce, ciphertext and tag; the empty text stays
  // empty. Throws std::runtime_error when the key cannot be made or read.
  std::string protect(std::string_view secret);
  // The plain secret. A value without the protected prefix is a secret kept
  // in clear by an older record and comes back as it is. Throws
  // std::runtime_error for a protected value that does not decrypt (altered,
  // or the key is gone).
  std::string reveal(std::string_view stored);

  static bool isProtected(std::string_view stored) { return stored.starts_with(kProtectedPrefix); }

 private:
  std::filesystem::path keyPath() const;
  std::optional<Bytes> readKey() const;
  const Bytes& key(bool create);

  AppSupportDirectory appSupport_;
  std::optional<Bytes> key_;
};

}  // namespace tamberlo

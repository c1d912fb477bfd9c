#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/async/future.hpp"
#include "platform/cloud/cloud_auth.hpp"
#include "platform/cloud/cloud_error.hpp"
#include "platform/codec/bytes.hpp"
#include "platform/log/logger.hpp"
#include "platform/social/google_sign_in_client.hpp"
#include "platform/social/native_apple_sign_in.hpp"
#include "services/auth/social_auth_result.hpp"

namespace tamberlo {

// What the social sign-ins stand on.
struct SocialAuthParts {
  CloudAuth& auth;
  GoogleSignInClient& google;
  NativeAppleSignIn& apple;
  Logger& logger;
  // Secure random bytes, for the Apple nonce.
  std::function<Bytes(size_t)> random;
  // The web back office's host, named when the cloud refuses the domain.
  std::string webBackOfficeHost;
};

// Signs the cloud authentication in with Google or Apple and answers who
// signed in; none when the user cancelled. Every other failure is a
// StateError with the Thai text the caller shows, or the platform's own
// failure passed through.
class SocialAuthService {
 public:
  static constexpr const char* kAppleUnavailable =
      "เครื่องนี้ยังใช้ Sign in with Apple ไม่ได้ — ใช้ iPhone / iPad / Mac หรือเปิดผู้ให้บริการ Apple ใน Firebase Console";
  static constexpr const char* kAppleNoToken = "Apple ไม่ส่งโทเคนกลับมา";
  static constexpr const char* kAppleNoEmail = "Apple ไม่ส่งอีเมลมา — เปิดแชร์อีเมลตอนเข้าสู่ระบบ หรือผูกอีเมลไว้ในบัญชีร้านก่อน";
  static constexpr size_t kNonceLength = 32;
  // 64 characters, W left out.
  static constexpr std::string_view kNonceAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._";

  explicit SocialAuthService(SocialAuthParts parts) : p_(std::move(parts)) {}
  SocialAuthService(const SocialAuthService&) = delete;
  SocialAuthService& operator=(const SocialAuthService&) = delete;

  Future<std::optional<SocialAuthResult>> signInWithApple();
  Future<std::optional<SocialAuthResult>> signInWithGoogle();
  // The account deletion's name for the same sign-in.
  Future<std::optional<SocialAuthResult>> signInWithGoogleForRecovery() { return signInWithGoogle(); }

  // The Thai text of a cloud-authentication error of provider `provider`
  // ("Google" or "Apple").
  static std::string providerMessage(const CloudException& error, std::string_view provider,
                                     std::string_view webBackOfficeHost);
  // kNonceLength characters of kNonceAlphabet from `random`.
  static std::string appleNonce(const std::function<Bytes(size_t)>& random);
  // The result for a signed-in cloud user; none without a user or an e-mail.
  static std::optional<SocialAuthResult> resultOf(const CloudUser& user, std::string provider);

 private:
  Future<std::optional<SocialAuthResult>> appleFlow();
  Future<std::optional<SocialAuthResult>> nativeAppleFlow();
  Future<std::optional<SocialAuthResult>> googleFlow();

  SocialAuthParts p_;
  bool googleInitialized_ = false;
};

}  // namespace tamberlo

/*
 * Signs a user in through Apple or Google and reduces the outcome to a SocialAuthResult, an empty
 * optional or an exception. The public sign-in methods await an inner flow and translate what it
 * throws: cancels become the empty optional, other cloud errors a StateError with text from
 * providerMessage. Apple has two routes, the cloud's provider and then the native one, while
 * Google has one that needs its client initialized first. Results from a cloud user pass through
 * resultOf, which insists on an e-mail.
 */
#include "services/auth/social_auth_service.hpp"

#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/crypto/digest.hpp"

namespace tamberlo {
namespace {

bool isCancel(const std::string& code) { return code == "canceled" || code == "web-context-canceled"; }

std::string normalEmail(std::string_view email) { return asciiLowerCase(trimWhitespace(email)); }

// Skips missing or empty parts without leaving a stray space: "A" and "B" give "A B", "B" alone
// gives "B", and neither gives nullopt.
std::optional<std::string> joinedName(const AppleIdCredential& credential) {
  std::string name;
  for (const auto& part : {credential.givenName, credential.familyName}) {
    if (!part || part->empty()) continue;
    if (!name.empty()) name += " ";
    name += *part;
  }
  if (name.empty()) return std::nullopt;
  return name;
}

}  // namespace

std::string SocialAuthService::providerMessage(const CloudException& error, std::string_view provider,
                                               std::string_view webBackOfficeHost) {
  const std::string p(provider);
  const std::string& code = error.code();
  if (code == cloud_code::kOperationNotAllowed) {
    return "ยังไม่ได้เปิดเข้าสู่ระบบด้วย " + p + " ใน Firebase Console\nAuthentication → Sign-in method → เปิด " + p +
           " แล้วกด Save";
  }
  if (code == "unauthorized-domain") {
    return "โดเมนนี้ยังไม่อนุญาตใน Firebase Auth\nเพิ่ม " + std::string(webBackOfficeHost) +
           " ใน Authentication → Settings → Authorized domains";
  }
  if (code == cloud_code::kNetworkRequestFailed) return "เน็ตมีปัญหา — ลองใหม่อีกครั้ง";
  if (code == "account-exists-with-different-credential") return "อีเมลนี้ผูกกับวิธีเข้าอื่นอยู่แล้ว";
  if (code == "invalid-credential" || code == "invalid-id-token") {
    return "โทเคน " + p + " ไม่ถูกต้อง — ลองใหม่อีกครั้ง (ตรวจ SHA-1 / OAuth client ใน Firebase)";
  }
  if (code == "popup-blocked") return "เบราว์เซอร์บล็อกป๊อปอัป — อนุญาตป๊อปอัปแล้วกด Google อีกครั้ง";
  // Codes not matched above keep their raw code in the text, so an unfamiliar failure can still be
  // identified. The cloud's own message follows on a second line unless it is blank.
  std::string text = "เข้าด้วย " + p + " ไม่สำเร็จ (" + code + ")";
  const std::string message = trimWhitespace(error.message());
  if (!message.empty()) text += "\n" + message;
  return text;
}

std::string SocialAuthService::appleNonce(const std::function<Bytes(size_t)>& random) {
  // 256 is a multiple of 64, so every character is equally likely.
  static_assert(kNonceAlphabet.size() == 64);
  // Each byte picks one character by its remainder: byte 74 gives 74 % 64 = 10, which is 'A'.
  const Bytes bytes = random(kNonceLength);
  std::string nonce;
  for (size_t i = 0; i < kNonceLength; ++i) nonce += kNonceAlphabet[bytes.at(i) % kNonceAlphabet.size()];
  return nonce;
}

// The e-mail is normalised before the emptiness test, so one made of blanks counts as missing. An
// empty display name becomes nullopt rather than an empty string.
std::optional<SocialAuthResult> SocialAuthService::resultOf(const CloudUser& user, std::string provider) {
  if (!user.signedIn()) return std::nullopt;
  const std::string email = normalEmail(user.email);
  if (email.empty()) return std::nullopt;
  return SocialAuthResult{.provider = std::move(provider),
                          .email = email,
                          .displayName = user.displayName.empty() ? std::nullopt : std::optional(user.displayName),
                          .uid = user.uid};
}

Future<std::optional<SocialAuthResult>> SocialAuthService::signInWithApple() {
  try {
    // The co_await has to sit inside the try: returning the future unawaited would let its
    // exceptions bypass the handlers below.
    co_return co_await appleFlow();
  } catch (const AppleAuthorizationException& error) {
    if (error.code() == AppleAuthorizationException::kCanceled) co_return std::nullopt;
    throw StateError("เข้าด้วย Apple ไม่สำเร็จ: " + error.message());
  } catch (const CloudException& error) {
    if (isCancel(error.code())) co_return std::nullopt;
    throw StateError(providerMessage(error, "Apple", p_.webBackOfficeHost));
  }
}

// The cloud's own Apple provider first; the native flow when it fails
// other than by a cancel, or signs in a user without an e-mail.
Future<std::optional<SocialAuthResult>> SocialAuthService::appleFlow() {
  try {
    const CloudUser user = co_await p_.auth.signInWithProvider(
        {.providerId = std::string(cloud_provider::kApple), .scopes = {"email", "name"}});
    // Without a result, control leaves the try block and reaches the native flow, just as it does
    // after an error that is not a cancel.
    if (auto result = resultOf(user, "apple")) co_return result;
  } catch (const CloudException& error) {
    p_.logger.debug("apple federated: " + error.code() + " " + error.message());
    // A cancel ends the whole sign-in here; falling through would open a second Apple dialog for a
    // user who has just dismissed the first.
    if (isCancel(error.code())) co_return std::nullopt;
  }
  co_return co_await nativeAppleFlow();
}

Future<std::optional<SocialAuthResult>> SocialAuthService::nativeAppleFlow() {
  if (!co_await p_.apple.isAvailable()) throw StateError(kAppleUnavailable);
  const std::string nonce = appleNonce(p_.random);
  // Apple gets the SHA-256 hash of the nonce and the cloud gets the raw value below. The cloud
  // hashes it and compares it with the one inside the identity token, so both calls must use the
  // same nonce.
  const AppleIdCredential credential =
      co_await p_.apple.credential({.email = true, .fullName = true, .hashedNonce = sha256Hex(nonce)});
  if (!credential.identityToken || credential.identityToken->empty()) throw StateError(kAppleNoToken);
  const CloudUser user = co_await p_.auth.signInWithCredential({.providerId = std::string(cloud_provider::kApple),
                                                                .idToken = *credential.identityToken,
                                                                .rawNonce = nonce,
                                                                .authorizationCode = credential.authorizationCode});
  if (auto result = resultOf(user, "apple")) co_return result;
  // Reached when the cloud user gave no result. Apple's credential is asked first, then the cloud
  // user; Apple normally shares the e-mail and name only at the first authorization, so a later
  // sign-in can end in kAppleNoEmail.
  std::string email = normalEmail(credential.email.value_or(""));
  if (email.empty()) email = normalEmail(user.email);
  if (email.empty()) throw StateError(kAppleNoEmail);
  // The uid here is Apple's user identifier, whereas resultOf reports the cloud user's uid.
  co_return SocialAuthResult{
      .provider = "apple", .email = email, .displayName = joinedName(credential), .uid = credential.userIdentifier};
}

Future<std::optional<SocialAuthResult>> SocialAuthService::signInWithGoogle() {
  try {
    co_return co_await googleFlow();
  } catch (const CloudException& error) {
    if (isCancel(error.code())) co_return std::nullopt;
    throw StateError(providerMessage(error, "Google", p_.webBackOfficeHost));
  }
}

Future<std::optional<SocialAuthResult>> SocialAuthService::googleFlow() {
  if (!googleInitialized_) {
    co_await p_.google.initialize();
    // Set after the await, so an initialize that throws is tried again at the next sign-in.
    googleInitialized_ = true;
  }
  const CloudUser user = co_await p_.google.authenticate();
  co_return resultOf(user, "google");
}

}  // namespace tamberlo

/*
 * Drives the social sign-in service through its Apple and Google paths. Scripted fakes play the
 * cloud and the native Apple dialog, while the last test uses the embedded cloud. Apple sign-in
 * asks the cloud's provider flow first and may fall back to a native request, whose token goes to
 * the cloud as a credential; Google sign-in runs through the same scripted provider step. A test
 * sets the step functions, calls the service, and then checks the outcome along with the requests
 * the fakes recorded. An outcome is a result, an empty optional for a cancel, or a failure with
 * its text.
 */
#include "services/auth/social_auth_service.hpp"

#include <gtest/gtest.h>

#include <set>

#include "core/shell_errors.hpp"
#include "platform/crypto/digest.hpp"
#include "platform/log/memory_logger.hpp"
#include "tests/services/auth/auth_test_world.hpp"
#include "tests/support/cloud_sync_world.hpp"

namespace tamberlo {
namespace {

using auth_test::failureOf;
using auth_test::valueOf;

// The host shows up word for word in the expected unauthorized-domain text below, so the two must
// change together.
constexpr const char* kHost = "backoffice.example";

CloudException cloudError(std::string code, std::string message = "") {
  return CloudException(code, std::move(message));
}

// A cloud authentication whose provider and credential sign-ins answer as
// the test says; it records what it was asked.
class ScriptedAuth : public CloudAuth {
 public:
  CloudUser currentUser() const override { return user; }
  Subscription onStateChanged(std::function<void(const WatchEvent<CloudUser>&)>) override { return {}; }
  Future<IdTokenResult> idToken(bool) override { return Future<IdTokenResult>::failed(cloudError("no-current-user")); }
  // The empty function makes answer() fail with operation-not-allowed, so a custom-token sign-in
  // cannot succeed here.
  Future<CloudUser> signInWithCustomToken(const std::string&) override { return answer(nullptr); }
  Future<void> signOut() override { return Future<void>::done(); }
  Future<CloudUser> signInWithProvider(const AuthProvider& p) override {
    // Recorded before the step runs, so a refused sign-in still leaves its entry.
    providers.push_back(p);
    return answer(provider);
  }
  Future<CloudUser> signInWithCredential(const OAuthCredential& c) override {
    credentials.push_back(c);
    return answer(credential);
  }
  Future<void> reauthenticateWithProvider(const AuthProvider&) override { return Future<void>::done(); }
  Future<void> deleteCurrentUser() override { return Future<void>::done(); }

  // Each answers a user or throws.
  std::function<CloudUser()> provider;
  std::function<CloudUser()> credential;
  CloudUser user;
  std::vector<AuthProvider> providers;
  std::vector<OAuthCredential> credentials;

 private:
  // Runs the step at once and returns a future that is already finished. An exception from the
  // step travels inside the future instead of reaching the caller directly, so the service meets
  // it as a failed sign-in.
  static Future<CloudUser> answer(const std::function<CloudUser()>& step) {
    try {
      // An unset step is a refusal, not a crash. Several Apple cases lean on this: they leave
      // provider unset so that the service moves on to the native flow.
      if (!step) throw cloudError("operation-not-allowed");
      return Future<CloudUser>::value(step());
    } catch (...) {
      // current_exception keeps the thrown type, so a std::logic_error stays distinct from a
      // CloudException when the service sorts failures.
      Promise<CloudUser> failed;
      failed.setException(std::current_exception());
      return failed.future();
    }
  }
};

class FakeNativeApple : public NativeAppleSignIn {
 public:
  Future<bool> isAvailable() override { return Future<bool>::value(available); }
  Future<AppleIdCredential> credential(AppleIdRequest request) override {
    // Stored before the refusal check, so a cancelled or refused dialog still counts as one native
    // request in ApplePaths.
    requests.push_back(request);
    if (refusal) return Future<AppleIdCredential>::failed(*refusal);
    return Future<AppleIdCredential>::value(answer);
  }

  bool available = true;
  // The default answer has a token but no e-mail and no name, as when Apple shares neither. Cases
  // that need them replace the whole answer.
  AppleIdCredential answer{
      .identityToken = "apple-token", .authorizationCode = "code-1", .userIdentifier = "001.apple"};
  std::optional<AppleAuthorizationException> refusal;
  std::vector<AppleIdRequest> requests;
};

// Wraps the CloudGoogleSignIn under test use and counts initialize() calls. Since the inner client
// signs in through the given auth, the provider step of ScriptedAuth decides Google outcomes as
// well as Apple ones.
class CountingGoogle : public GoogleSignInClient {
 public:
  explicit CountingGoogle(CloudAuth& auth) : inner_(auth) {}
  Future<void> initialize() override {
    ++initialized;
    return inner_.initialize();
  }
  Future<CloudUser> authenticate() override { return inner_.authenticate(); }
  int initialized = 0;

 private:
  CloudGoogleSignIn inner_;
};

// The fixed uid "uid-1" differs from the Apple identifier "001.apple", so a result shows which of
// the two the service picked.
CloudUser cloudUser(std::string email, std::string name = "สมชาย ใจดี") {
  return CloudUser{.uid = "uid-1", .email = std::move(email), .displayName = std::move(name)};
}

// A scripted cloud, native Apple and Google client, and the service on them.
struct SocialWorld {
  // Builds the service on first use and then returns the same one.
  // GoogleInitialisesOnceAndACancelIsNone needs that: a new service per call would lose what the
  // earlier call had set up.
  SocialAuthService& service() {
    if (!service_) {
      service_ = std::make_unique<SocialAuthService>(SocialAuthParts{.auth = auth,
                                                                     .google = google,
                                                                     .apple = apple,
                                                                     .logger = logger,
                                                                     .random = secureRandomBytes,
                                                                     .webBackOfficeHost = kHost});
    }
    return *service_;
  }

  // Declared before google, which takes a reference to it while being constructed.
  ScriptedAuth auth;
  CountingGoogle google{auth};
  FakeNativeApple apple;
  MemoryLogger logger;
  // Declared last so that it is destroyed first, while the parts it was built on still exist.
  std::unique_ptr<SocialAuthService> service_;
};

// Pins the text for each listed cloud error code. The provider name is filled into most texts, the
// host into the unauthorized-domain one.
TEST(SocialProviderMessageTest, EveryCodeHasItsText) {
  struct Case {
    const char* code;
    const char* message;
    const char* provider;
    std::string text;
  };
  // The message "x" in the first row must not appear in the text, since a known code has its own
  // wording. The two internal-error rows cover the fallback: "  boom  " is trimmed and put on a
  // second line, while a message of blanks adds no line at all.
  const std::vector<Case> cases = {
      {"operation-not-allowed", "x", "Google",
       "ยังไม่ได้เปิดเข้าสู่ระบบด้วย Google ใน Firebase Console\nAuthentication → Sign-in method → เปิด Google แล้วกด Save"},
      {"operation-not-allowed", "", "Apple",
       "ยังไม่ได้เปิดเข้าสู่ระบบด้วย Apple ใน Firebase Console\nAuthentication → Sign-in method → เปิด Apple แล้วกด Save"},
      {"unauthorized-domain", "", "Google",
       "โดเมนนี้ยังไม่อนุญาตใน Firebase Auth\nเพิ่ม backoffice.example ใน Authentication → Settings → Authorized domains"},
      {"network-request-failed", "offline", "Apple", "เน็ตมีปัญหา — ลองใหม่อีกครั้ง"},
      {"account-exists-with-different-credential", "", "Google", "อีเมลนี้ผูกกับวิธีเข้าอื่นอยู่แล้ว"},
      {"invalid-credential", "", "Apple", "โทเคน Apple ไม่ถูกต้อง — ลองใหม่อีกครั้ง (ตรวจ SHA-1 / OAuth client ใน Firebase)"},
      {"invalid-id-token", "", "Google", "โทเคน Google ไม่ถูกต้อง — ลองใหม่อีกครั้ง (ตรวจ SHA-1 / OAuth client ใน Firebase)"},
      {"popup-blocked", "", "Google", "เบราว์เซอร์บล็อกป๊อปอัป — อนุญาตป๊อปอัปแล้วกด Google อีกครั้ง"},
      {"internal-error", "  boom  ", "Apple", "เข้าด้วย Apple ไม่สำเร็จ (internal-error)\nboom"},
      {"internal-error", "   ", "Google", "เข้าด้วย Google ไม่สำเร็จ (internal-error)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(SocialAuthService::providerMessage(cloudError(c.code, c.message), c.provider, kHost), c.text);
  }
}

TEST(SocialAppleNonceTest, ThirtyTwoCharactersOfTheAlphabetWithoutW) {
  // 64 distinct characters divide the 256 byte values evenly, so taking a random byte modulo 64
  // favours no character. Adding or dropping one would break that balance.
  EXPECT_EQ(SocialAuthService::kNonceAlphabet.size(), 64u);
  EXPECT_EQ(SocialAuthService::kNonceAlphabet.find('W'), std::string_view::npos);
  EXPECT_EQ(std::set<char>(SocialAuthService::kNonceAlphabet.begin(), SocialAuthService::kNonceAlphabet.end()).size(),
            64u);
  // The bytes run 192, 194 up to 254. Modulo 64 they give the indexes 0, 2 up to 62, so the nonce
  // takes every second character. Index 30 is U and index 32 is X, which shows the gap where W is
  // left out.
  const std::string counted = SocialAuthService::appleNonce([](size_t n) {
    Bytes bytes;
    for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(i * 2 + 192));
    return bytes;
  });
  EXPECT_EQ(counted, "02468ACEGIKMOQSUXZbdfhjlnprtvxz.");
  EXPECT_EQ(SocialAuthService::appleNonce(secureRandomBytes).size(), 32u);
}

TEST(SocialAuthTest, TheCloudsOwnAppleFlowAnswersFirst) {
  SocialWorld t;
  t.auth.provider = [] { return cloudUser(" Owner@iCloud.COM "); };
  const auto result = valueOf(t.service().signInWithApple());
  ASSERT_TRUE(result);
  EXPECT_EQ(
      *result,
      (SocialAuthResult{.provider = "apple", .email = "owner@icloud.com", .displayName = "สมชาย ใจดี", .uid = "uid-1"}));
  ASSERT_EQ(t.auth.providers.size(), 1u);
  EXPECT_EQ(t.auth.providers[0].providerId, "apple.com");
  EXPECT_EQ(t.auth.providers[0].scopes, (std::vector<std::string>{"email", "name"}));
  EXPECT_TRUE(t.apple.requests.empty());
}

// Walks the branches of Apple sign-in. A cancel in either flow ends quietly with an empty result,
// a cloud error or a user without an e-mail leads to the native flow, and an exception of another
// type goes to the caller unchanged.
TEST(SocialAuthTest, ApplePaths) {
  struct Case {
    const char* name;
    std::function<void(SocialWorld&)> arrange;
    std::string failure;  // "no failure" for a result or none
    // Empty both for a cancel and for a failure; the failure text tells the two apart.
    std::optional<SocialAuthResult> result;
    // Zero shows that the flow ended before the native dialog, one that the dialog was asked.
    size_t nativeRequests;
  };
  // Carries an e-mail with blanks and capitals, to show that Apple's address gets the same
  // clean-up as the cloud's.
  const AppleIdCredential shared{.identityToken = "apple-token",
                                 .authorizationCode = "code-1",
                                 .email = " Hidden@PrivateRelay.appleid.com ",
                                 .givenName = "Somchai",
                                 .familyName = "Jaidee",
                                 .userIdentifier = "001.apple"};
  // The throwing lambdas spell out the return type CloudUser, because a body that only throws
  // would deduce void and not fit the std::function. Rows that set no provider step start from its
  // operation-not-allowed refusal.
  const std::vector<Case> cases = {
      {"a cancel in the provider flow",
       [](SocialWorld& t) { t.auth.provider = []() -> CloudUser { throw cloudError("canceled"); }; }, "no failure",
       std::nullopt, 0},
      {"a closed web context",
       [](SocialWorld& t) { t.auth.provider = []() -> CloudUser { throw cloudError("web-context-canceled"); }; },
       "no failure", std::nullopt, 0},
      {"a provider error without native Apple", [](SocialWorld& t) { t.apple.available = false; },
       SocialAuthService::kAppleUnavailable, std::nullopt, 0},
      {"a native cancel", [](SocialWorld& t) { t.apple.refusal = AppleAuthorizationException("canceled", "user"); },
       "no failure", std::nullopt, 1},
      {"a native refusal",
       [](SocialWorld& t) { t.apple.refusal = AppleAuthorizationException("failed", "no keychain"); },
       "เข้าด้วย Apple ไม่สำเร็จ: no keychain", std::nullopt, 1},
      {"no token", [](SocialWorld& t) { t.apple.answer.identityToken.reset(); }, SocialAuthService::kAppleNoToken,
       std::nullopt, 1},
      {"an empty token", [](SocialWorld& t) { t.apple.answer.identityToken = ""; }, SocialAuthService::kAppleNoToken,
       std::nullopt, 1},
      {"a cloud user with an e-mail, Apple sharing none",
       [](SocialWorld& t) { t.auth.credential = [] { return cloudUser("Cloud@Mail.com", ""); }; }, "no failure",
       SocialAuthResult{.provider = "apple", .email = "cloud@mail.com", .uid = "uid-1"}, 1},
      {"Apple's e-mail for a cloud user without one",
       [shared](SocialWorld& t) {
         t.apple.answer = shared;
         // The cloud user has a name and a uid but no e-mail. The expected result takes e-mail,
         // name and identifier from Apple together, so "001.apple" replaces "uid-1".
         t.auth.credential = [] { return cloudUser(""); };
       },
       "no failure",
       SocialAuthResult{.provider = "apple",
                        .email = "hidden@privaterelay.appleid.com",
                        .displayName = "Somchai Jaidee",
                        .uid = "001.apple"},
       1},
      {"neither e-mail", [](SocialWorld& t) { t.auth.credential = [] { return cloudUser("  "); }; },
       SocialAuthService::kAppleNoEmail, std::nullopt, 1},
      {"a provider user without an e-mail goes native",
       [](SocialWorld& t) {
         // Signing in is not enough: without an e-mail the provider's user is passed over, and the
         // native credential's user becomes the result.
         t.auth.provider = [] { return cloudUser(""); };
         t.auth.credential = [] { return cloudUser("b@c.co"); };
       },
       "no failure",
       SocialAuthResult{.provider = "apple", .email = "b@c.co", .displayName = "สมชาย ใจดี", .uid = "uid-1"}, 1},
      {"a refused credential",
       [](SocialWorld& t) { t.auth.credential = []() -> CloudUser { throw cloudError("invalid-credential"); }; },
       "โทเคน Apple ไม่ถูกต้อง — ลองใหม่อีกครั้ง (ตรวจ SHA-1 / OAuth client ใน Firebase)", std::nullopt, 1},
      {"another kind of failure passes through",
       [](SocialWorld& t) { t.auth.provider = []() -> CloudUser { throw std::logic_error("plugin missing"); }; },
       "plugin missing", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world per case keeps the request counts and scripted steps from leaking into the
    // next one.
    SocialWorld t;
    c.arrange(t);
    auto done = t.service().signInWithApple();
    EXPECT_EQ(failureOf(done), c.failure);
    if (!done.hasError()) EXPECT_EQ(done.get(), c.result);
    EXPECT_EQ(t.apple.requests.size(), c.nativeRequests);
    // Failures with user-facing text must arrive as StateError. The plugin failure is left out
    // because it keeps its own type.
    if (c.failure != "no failure" && c.failure != "plugin missing") {
      try {
        done.get();
      } catch (const StateError&) {
      } catch (...) {
        ADD_FAILURE() << "not a state error";
      }
    }
  }
}

TEST(SocialAuthTest, TheNativeRequestCarriesTheNoncesHashAndTheCredentialTheNonce) {
  SocialWorld t;
  t.auth.credential = [] { return cloudUser("a@b.co"); };
  valueOf(t.service().signInWithApple());
  // No provider step is set, so the cloud refuses first. The log keeps the code that sent the flow
  // to the native dialog.
  EXPECT_TRUE(t.logger.contains("apple federated: operation-not-allowed"));
  ASSERT_EQ(t.apple.requests.size(), 1u);
  ASSERT_EQ(t.auth.credentials.size(), 1u);
  const OAuthCredential& sent = t.auth.credentials[0];
  EXPECT_EQ(sent.providerId, "apple.com");
  EXPECT_EQ(sent.idToken, "apple-token");
  EXPECT_EQ(sent.authorizationCode, "code-1");
  EXPECT_EQ(sent.rawNonce.size(), 32u);
  // Apple receives the SHA-256 hex of the nonce and the cloud the raw value, so the raw nonce can
  // be hashed again and matched with the token. Swapping them or drawing two nonces would break
  // that match.
  EXPECT_EQ(t.apple.requests[0].hashedNonce, sha256Hex(sent.rawNonce));
  EXPECT_TRUE(t.apple.requests[0].email && t.apple.requests[0].fullName);
}

TEST(SocialAuthTest, GoogleInitialisesOnceAndACancelIsNone) {
  SocialWorld t;
  t.auth.provider = [] { return cloudUser("Owner@Gmail.com"); };
  EXPECT_EQ(valueOf(t.service().signInWithGoogle())->email, "owner@gmail.com");
  EXPECT_EQ(t.auth.providers.back().providerId, "google.com");
  // The service already exists here, and the new step still takes effect because it works on this
  // same auth object.
  t.auth.provider = []() -> CloudUser { throw cloudError("canceled"); };
  // Recovery sign-in treats a cancel like the ordinary one, as an empty optional and not as an
  // error.
  EXPECT_EQ(valueOf(t.service().signInWithGoogleForRecovery()), std::nullopt);
  t.auth.provider = []() -> CloudUser { throw cloudError("popup-blocked"); };
  EXPECT_EQ(failureOf(t.service().signInWithGoogle()), "เบราว์เซอร์บล็อกป๊อปอัป — อนุญาตป๊อปอัปแล้วกด Google อีกครั้ง");
  // Read after two ordinary sign-ins and one recovery, so it shows that both entry points share
  // one initialisation.
  EXPECT_EQ(t.google.initialized, 1);
}

// The embedded cloud answers provider sign-in with operation-not-allowed.
TEST(SocialAuthEmbeddedTest, GoogleIsNotEnabledAndAppleHasNoNativeFlowHere) {
  // Declared first so that it outlives the Google client and the service, which use its auth.
  testing::CloudSyncWorld w;
  CloudGoogleSignIn google(w.till.client.auth());
  UnavailableAppleSignIn apple;
  SocialAuthService service({.auth = w.till.client.auth(),
                             .google = google,
                             .apple = apple,
                             .logger = w.logger,
                             .random = secureRandomBytes,
                             .webBackOfficeHost = kHost});
  EXPECT_EQ(failureOf(w.settle(service.signInWithGoogle())),
            "ยังไม่ได้เปิดเข้าสู่ระบบด้วย Google ใน Firebase Console\nAuthentication → Sign-in method → เปิด Google แล้วกด Save");
  // The provider refusal that ends Google sign-in only moves Apple on to the native client, and it
  // is that client's unavailability which the user is told about.
  EXPECT_EQ(failureOf(w.settle(service.signInWithApple())), SocialAuthService::kAppleUnavailable);
}

}  // namespace
}  // namespace tamberlo

/*
 * Signs a shop in with a password kept in the cloud, and enrols, verifies and changes that
 * password. Calls to cloud functions go through request, which turns failures into error codes.
 * signIn and updateSecurity pass the reply to acceptToken, which signs in with its token and
 * returns the session only once the server has confirmed it. prepareLegacyLogin does the reverse
 * and signs such a user out before another shop logs in. These paths share authChain_, which
 * queues their sign-in changes, and attempts_, by which a newer attempt stops an older one.
 */
#include "services/auth/shop_password_auth_service.hpp"

#include <memory>
#include <regex>

#include "core/demo_shop.hpp"
#include "domain/models/common/build_settings.hpp"
#include "platform/cloud/cloud_error.hpp"
#include "platform/crypto/digest.hpp"
#include "services/auth/shop_password_replies.hpp"

namespace tamberlo {
namespace {

namespace replies = shop_password_replies;
using Error = ShopPasswordAuthException;

// Limits the identity read in prepareLegacyLoginNow; a read that takes longer than ten seconds
// counts as no identity.
constexpr std::chrono::milliseconds kIdentityLimit{10000};
constexpr size_t kMinCloudPasswordLength = 8;

// Ten digits beginning with 06 to 09: 0812345678 matches, 0212345678 does not. The pattern is
// static because building a regex is slow.
const std::regex& mobileCode() {
  static const std::regex pattern("^0[6-9][0-9]{8}$");
  return pattern;
}

// A lower-case version 4 UUID: the third group begins with 4, the fourth with 8, 9, a or b.
const std::regex& claimedVersion() {
  static const std::regex pattern("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  return pattern;
}

// Shops the cloud password never serves: the demo shop and the partner shop.
void requireServedShop(const std::string& storeId) {
  if (!std::regex_match(storeId, mobileCode()) || storeId == DemoShop::kShopCode ||
      storeId == buildSettings().partnerShopCode) {
    throw Error(Error::kInvalidResponse);
  }
}

// A missing key and a value of another type both give empty text. claimText keeps that case apart
// as nullopt.
std::string textOr(const CloudMap& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->second.type() == CloudValue::Type::String ? it->second.asString() : "";
}

std::optional<std::string> claimText(const CloudMap& claims, const char* key) {
  const auto it = claims.find(key);
  if (it == claims.end() || it->second.type() != CloudValue::Type::String) return std::nullopt;
  return it->second.asString();
}

// Does not return normally: a well-formed reply throws ShopPasswordFactorsRequired, a malformed
// one throws an error. signIn relies on this to stop before acceptToken.
void requireFactorsReply(const CloudMap& reply, const std::string& storeId) {
  // The third key is status, which signIn has already read.
  if (reply.size() != 3 || !reply.contains("storeId") || !reply.contains("requiredFactors")) {
    throw Error(Error::kInvalidResponse);
  }
  replies::requireSameShop(reply, storeId);
  const CloudValue& factors = reply.at("requiredFactors");
  if (factors.type() != CloudValue::Type::Array) throw Error(Error::kInvalidResponse);
  std::vector<std::string> names;
  for (const CloudValue& factor : factors.asArray()) {
    if (factor.type() != CloudValue::Type::String) throw Error(Error::kInvalidResponse);
    names.push_back(factor.asString());
  }
  // The order is fixed, so "totp" before "owner_pin" is refused. This lets the first and last
  // names settle the flags below: a lone "totp" gives pin false and totp true, and both names give
  // true for both.
  const bool valid = (names.size() == 1 && (names[0] == "owner_pin" || names[0] == "totp")) ||
                     (names.size() == 2 && names[0] == "owner_pin" && names[1] == "totp");
  if (!valid) throw Error(Error::kInvalidResponse);
  const bool pin = names[0] == "owner_pin";
  const bool totp = names.back() == "totp";
  throw ShopPasswordFactorsRequired(storeId, pin, totp);
}

}  // namespace

// What a token step and the legacy preparation see of the uid changes.
struct ShopPasswordAuthService::TokenStep {
  // Once the principal has appeared, going back to the earlier uid counts as a change.
  bool principalSeen = false;
  bool changed = false;
};

struct ShopPasswordAuthService::LegacyStep {
  bool changed = false;
  // Set just before the step's own sign-out, so that the empty uid it causes is not taken for a
  // change by someone else.
  bool signingOut = false;
};

// The lambdas hold references, so auth and functions must outlive the returned steps.
ShopPasswordSteps ShopPasswordAuthService::cloudSteps(CloudAuth& auth, CloudFunctions& functions) {
  ShopPasswordSteps steps;
  steps.call = [&functions](const std::string& name, CloudMap data) { return functions.call(name, std::move(data)); };
  steps.signInWithCustomToken = [&auth](const std::string& token) {
    // A reply without a signed-in user becomes nullopt, which cannot equal the principal that
    // acceptTokenNow waits for.
    return auth.signInWithCustomToken(token).then(
        [](const CloudUser& user) { return user.signedIn() ? std::optional(user.uid) : std::nullopt; });
  };
  steps.currentUid = [&auth] { return auth.currentUser().uid; };
  steps.signOut = [&auth] { return auth.signOut(); };
  steps.identity = [&auth]() -> Future<std::optional<ShopPasswordIdentity>> {
    const CloudUser user = auth.currentUser();
    if (!user.signedIn()) co_return std::nullopt;
    ShopPasswordIdentity identity{.uid = user.uid, .isAnonymous = user.isAnonymous};
    for (const std::string& provider : user.providerIds) {
      if (provider == cloud_provider::kGoogle || provider == cloud_provider::kApple) identity.isSocial = true;
    }
    // Only a uid of the form made by principalUid can carry the shop claims, so other users are
    // spared the token request.
    if (!identity.isAnonymous && !identity.isSocial && user.uid.starts_with("shop_")) {
      const IdTokenResult token = co_await auth.idToken(false);
      identity.signInProvider = token.signInProvider;
      identity.storeId = claimText(token.claims, "shopPasswordStoreId");
      identity.version = claimText(token.claims, "shopPasswordVersion");
    }
    co_return identity;
  };
  steps.watchUid = [&auth](std::function<void(const std::string&)> onUid, std::function<void()> onError) {
    return auth.onStateChanged([onUid, onError](const WatchEvent<CloudUser>& event) {
      event.isError() ? onError() : onUid(event.value().uid);
    });
  };
  return steps;
}

// Twenty hex digits of the hashed shop code, then the version without dashes. A UUID of 36
// characters shrinks to 32, so the uid has 5 + 20 + 1 + 32 = 58 characters.
std::string ShopPasswordAuthService::principalUid(const std::string& storeId, const std::string& version) {
  std::string compact;
  for (char c : version) {
    if (c != '-') compact.push_back(c);
  }
  return "shop_" + sha256Hex(storeId).substr(0, 20) + "_" + compact;
}

// The shop scope is checked before and after the call, so a reply is dropped if the shop stopped
// being allowed in the cloud while it ran. Data without a text storeId skips both checks.
Future<CloudMap> ShopPasswordAuthService::request(std::string function, CloudMap data) {
  const std::string storeId = textOr(data, "storeId");
  const bool scoped = data.contains("storeId") && data.at("storeId").type() == CloudValue::Type::String;
  try {
    if (scoped) co_await scope_.requireCloud(storeId);
    CloudMap reply = co_await steps_.call(function, std::move(data));
    if (scoped) co_await scope_.requireCloud(storeId);
    co_return reply;
  } catch (const ShopPasswordAuthException&) {
    // Already has a code; the last handler would flatten it to kRejected.
    throw;
  } catch (const CloudException& e) {
    // This one reason is kept apart, because the caller must not take the error to mean that
    // nothing changed.
    const bool mayHaveCompleted = e.details().type() == CloudValue::Type::Map &&
                                  textOr(e.details().asMap(), "reason") == Error::kSecurityUpdateMayHaveCompleted;
    throw Error(mayHaveCompleted ? Error::kSecurityUpdateMayHaveCompleted : Error::kRejected);
  } catch (...) {
    throw Error(Error::kRejected);
  }
}

Future<ShopPasswordSession> ShopPasswordAuthService::signIn(Authorize authorize, std::string password,
                                                            std::string storeId, std::optional<std::string> ownerPin,
                                                            std::optional<std::string> totpCode) {
  requireServedShop(storeId);
  // The newest attempt wins. If this call takes number 7 and another raises the counter to 8, this
  // one finds 8 != 7 and stops with kSuperseded.
  const uint64_t attempt = ++attempts_;
  const std::string noted = currentUid();
  CloudMap data{{"storeId", storeId}, {"password", password}};
  if (ownerPin && !ownerPin->empty()) data["ownerPin"] = *ownerPin;
  if (totpCode && !totpCode->empty()) data["totpCode"] = *totpCode;
  const CloudMap answer = co_await request("signInShopPassword", std::move(data));
  const CloudMap& reply = answer;
  // Comes before the reply is read, so an answer is not used for a different user from the one who
  // asked.
  if (currentUid() != noted || !holds(authorize)) throw Error(Error::kActorChanged);
  if (attempts_ != attempt) throw Error(Error::kSuperseded);
  if (textOr(reply, "status") == Error::kAdditionalFactorsRequired) requireFactorsReply(reply, storeId);
  const ShopPasswordSession session = co_await acceptToken(reply, storeId, attempt, authorize, noted);
  co_return session;
}

// Reads the reply before queueing, so a malformed one fails without touching the sign-in.
Future<ShopPasswordSession> ShopPasswordAuthService::acceptToken(CloudMap reply, std::string storeId, uint64_t attempt,
                                                                 Authorize authorize, std::string notedUid) {
  const ShopPasswordSession pending = replies::session(reply, storeId);
  const std::string token = replies::text(reply, "customToken");
  return authChain_.run<ShopPasswordSession>([this, pending, token, storeId, attempt, authorize, notedUid] {
    return acceptTokenNow(pending, token, storeId, attempt, authorize, notedUid);
  });
}

// Signs in with the token and asks the server to confirm the session. Unless all of it holds to
// the end, the step signs the unverified principal out and throws kRejected.
Future<ShopPasswordSession> ShopPasswordAuthService::acceptTokenNow(ShopPasswordSession pending, std::string token,
                                                                    std::string storeId, uint64_t attempt,
                                                                    Authorize authorize, std::string notedUid) {
  // The step may have waited in the queue, so the earlier checks are made again.
  if (attempts_ != attempt || !holds(authorize) || currentUid() != notedUid) throw Error(Error::kSuperseded);
  const std::string before = currentUid();
  const std::string principal = pending.principalUid;
  // Shared with the watch callbacks, so that the state lives as long as either side needs it.
  auto seen = std::make_shared<TokenStep>();
  Subscription watch = steps_.watchUid(
      [seen, principal, before](const std::string& uid) {
        // The watch may first report the uid from before the sign-in, which is allowed until the
        // principal appears. With A before and P expected, A then P is fine, while A, P, A or A, B
        // sets changed.
        if (uid == principal) {
          seen->principalSeen = true;
        } else if (!(uid == before && !seen->principalSeen)) {
          seen->changed = true;
        }
      },
      [seen] { seen->changed = true; });
  const auto steady = [&] { return !seen->changed && attempts_ == attempt && holds(authorize); };
  bool signedIn = false;
  std::optional<ShopPasswordSession> verified;
  try {
    const std::optional<std::string> uid = co_await steps_.signInWithCustomToken(token);
    signedIn = uid == principal;
    if (signedIn && currentUid() == principal && steady()) {
      const ShopPasswordSession answer = co_await verifySession(storeId, pending.credentialVersion);
      // verifySession compares the uid and the version; the TOTP state, login mode and owner are
      // compared here with the token reply.
      if (steady() && currentUid() == principal && answer.totpEnabled == pending.totpEnabled &&
          answer.loginMode == pending.loginMode && answer.ownerStaffId == pending.ownerStaffId) {
        verified = answer;
      }
    }
  } catch (...) {
    verified.reset();
  }
  if (verified) {
    watch.cancel();
    co_return *verified;
  }
  // Never leave the device signed in as a principal this step did not verify.
  const bool keepsEarlierPrincipal = !signedIn && before == principal;
  // If the user was already this principal and the token sign-in failed, that session is older
  // than this step and stays.
  if (!keepsEarlierPrincipal && currentUid() == principal) {
    try {
      co_await steps_.signOut();
    } catch (...) {
    }
  }
  watch.cancel();
  throw Error(Error::kRejected);
}

// Needs a signed-in user, because the session is checked for that uid. acceptTokenNow therefore
// calls it only after the token sign-in.
Future<ShopPasswordSession> ShopPasswordAuthService::verifySession(std::string storeId, std::string credentialVersion) {
  requireServedShop(storeId);
  const std::string uid = currentUid();
  if (uid.empty()) throw Error(Error::kActorChanged);
  CloudMap data{{"storeId", storeId}, {"credentialVersion", credentialVersion}};
  const CloudMap answer = co_await request("verifyShopPasswordSession", std::move(data));
  const ShopPasswordSession session = replies::session(answer, storeId);
  // The user must be the same as before the request, and the session must belong to that user and
  // the version asked for.
  if (currentUid() != uid || session.principalUid != uid || session.credentialVersion != credentialVersion) {
    throw Error(Error::kActorChanged);
  }
  co_return session;
}

Future<bool> ShopPasswordAuthService::isEnrolled(std::string storeId) {
  requireServedShop(storeId);
  const bool deviceOnly = co_await scope_.isDeviceOnly(storeId);
  // Answered without asking the cloud.
  if (deviceOnly) co_return false;
  CloudMap data{{"storeId", storeId}};
  const CloudMap answer = co_await request("getShopPasswordMode", std::move(data));
  const CloudMap& reply = answer;
  replies::requireSameShop(reply, storeId);
  co_return replies::flag(reply, "cloudPasswordEnabled");
}

Future<ShopPasswordEnrollment> ShopPasswordAuthService::enroll(Authorize authorize, std::string operationId,
                                                               std::string ownerPin, std::string ownerStaffId,
                                                               std::string ownerStaffName, std::string password,
                                                               std::string storeId, CloudMap totp) {
  requireServedShop(storeId);
  const std::string uid = currentUid();
  // Refuses an empty authorizer, so the check after the request can call it directly.
  if (uid.empty() || !authorize || !authorize()) throw Error(Error::kActorChanged);
  CloudMap data{{"storeId", storeId},         {"password", password},
                {"ownerPin", ownerPin},       {"totp", std::move(totp)},
                {"operationId", operationId}, {"ownerStaff", CloudMap{{"id", ownerStaffId}, {"name", ownerStaffName}}}};
  const CloudMap answer = co_await request("enrollShopPassword", std::move(data));
  if (currentUid() != uid || !authorize()) throw Error(Error::kActorChanged);
  const CloudMap& reply = answer;
  replies::requireSameShop(reply, storeId);
  if (textOr(reply, "status") != "enrolled") throw Error(Error::kInvalidResponse);
  // The mode is not kept; the call is there to check the reply.
  replies::loginMode(reply);
  // No token is taken over here, so the signed-in user stays the same. The uid and version are
  // only handed back for the caller to store.
  co_return ShopPasswordEnrollment{
      .storeId = storeId,
      .principalUid = replies::text(reply, "principalUid"),
      .credentialVersion = replies::text(reply, "credentialVersion"),
      .totpEnabled = replies::flag(reply, "totpEnabled"),
  };
}

// Sends only the changes that are given, then takes over the new session through acceptToken as a
// sign-in does. An error after the request does not prove that the server changed nothing.
Future<ShopPasswordSession> ShopPasswordAuthService::updateSecurity(Authorize authorize, std::string currentPassword,
                                                                    std::string ownerPin, std::string storeId,
                                                                    std::optional<std::string> totpCode,
                                                                    ShopPasswordSecurityChanges changes) {
  requireServedShop(storeId);
  // A change of login mode must bring a new password of at least 8 bytes. Without a mode change
  // the length is not tested here.
  if (changes.loginMode && (!changes.newPassword || changes.newPassword->size() < kMinCloudPasswordLength)) {
    throw Error(Error::kInvalidResponse);
  }
  const uint64_t attempt = ++attempts_;
  const std::string noted = currentUid();
  if (noted.empty() || !holds(authorize)) throw Error(Error::kActorChanged);
  CloudMap data{{"storeId", storeId}, {"currentPassword", currentPassword}, {"ownerPin", ownerPin}};
  if (totpCode) data["totpCode"] = *totpCode;
  if (changes.newPassword) data["newPassword"] = *changes.newPassword;
  if (changes.newOwnerPin) data["newOwnerPin"] = *changes.newOwnerPin;
  if (changes.newTotp) data["newTotp"] = *changes.newTotp;
  if (changes.loginMode) data["loginMode"] = wireName(*changes.loginMode);
  const CloudMap answer = co_await request("updateShopPasswordSecurity", std::move(data));
  const CloudMap& reply = answer;
  if (currentUid() != noted || !holds(authorize)) throw Error(Error::kActorChanged);
  // Compared before acceptToken, so that a reply with the wrong mode does not change the sign-in.
  if (changes.loginMode && replies::loginMode(reply) != *changes.loginMode) throw Error(Error::kInvalidResponse);
  const ShopPasswordSession session = co_await acceptToken(reply, storeId, attempt, authorize, noted);
  if (changes.newTotp) {
    const auto enabled = changes.newTotp->find("enabled");
    // A missing or non-boolean "enabled" counts as a wish for TOTP to be off.
    const bool wanted = enabled != changes.newTotp->end() && enabled->second.type() == CloudValue::Type::Boolean &&
                        enabled->second.asBool();
    if (session.totpEnabled != wanted) throw Error(Error::kInvalidResponse);
  }
  co_return session;
}

// Gives true only after signing out another shop's principal, and false when there is no such user
// to clear. The partner shop is admitted here, unlike in requireServedShop. The attempt and uid
// are noted before queueing, so a newer call also stops one that is still waiting.
Future<bool> ShopPasswordAuthService::prepareLegacyLogin(Authorize authorize, std::string storeId) {
  if (!std::regex_match(storeId, mobileCode()) || storeId == DemoShop::kShopCode) {
    // This is not a coroutine, so the error is put into the future for the caller to meet at
    // co_await.
    return Future<bool>::failed(Error(Error::kInvalidResponse));
  }
  const uint64_t attempt = ++attempts_;
  const std::string noted = currentUid();
  return authChain_.run<bool>(
      [this, storeId, attempt, authorize, noted] { return prepareLegacyLoginNow(storeId, attempt, authorize, noted); });
}

Future<bool> ShopPasswordAuthService::prepareLegacyLoginNow(std::string storeId, uint64_t attempt, Authorize authorize,
                                                            std::string notedUid) {
  auto step = std::make_shared<LegacyStep>();
  // Run again after the identity read and before the sign-out. An overtaken attempt is reported as
  // superseded even if the user has changed too.
  const auto guard = [&] {
    if (attempts_ != attempt) throw Error(Error::kSuperseded);
    if (step->changed || currentUid() != notedUid || !holds(authorize)) throw Error(Error::kActorChanged);
  };
  guard();
  if (notedUid.empty()) co_return false;
  Subscription watch = steps_.watchUid(
      [step, notedUid](const std::string& uid) {
        if (uid != notedUid && !(uid.empty() && step->signingOut)) step->changed = true;
      },
      [step] { step->changed = true; });
  std::optional<ShopPasswordIdentity> identity;
  bool identityRead = true;
  try {
    const std::optional<ShopPasswordIdentity> read =
        co_await withTimeout(scheduler_, steps_.identity(), kIdentityLimit, "shop password identity");
    identity = read;
  } catch (...) {
    // An unreadable identity leads to false rather than an error, but guard runs first and reports
    // a change of user during the read.
    identityRead = false;
  }
  guard();
  if (!identityRead || !identity) co_return false;
  // Recomputing the uid from the claims ties them together: a shop and version that do not produce
  // this very uid are not accepted.
  const bool principal = identity->uid == notedUid && !identity->isAnonymous && !identity->isSocial &&
                         identity->signInProvider == "custom" && identity->storeId && identity->version &&
                         std::regex_match(*identity->storeId, mobileCode()) &&
                         *identity->storeId != DemoShop::kShopCode &&
                         std::regex_match(*identity->version, claimedVersion()) &&
                         identity->uid == principalUid(*identity->storeId, *identity->version);
  if (!principal) co_return false;
  // The shop is already signed in with its cloud password, so the legacy login must not replace
  // it.
  if (*identity->storeId == storeId) throw Error(Error::kProtectedRequired);
  guard();
  step->signingOut = true;
  bool signedOut = true;
  try {
    co_await steps_.signOut();
  } catch (...) {
    signedOut = false;
  }
  if (!signedOut) throw Error(Error::kIdentityClearFailed);
  // A sign-out that ran without error counts only if nobody is signed in afterwards and no newer
  // attempt has begun.
  if (attempts_ == attempt && !step->changed && holds(authorize) && currentUid().empty()) co_return true;
  throw Error(Error::kActorChanged);
}

}  // namespace tamberlo

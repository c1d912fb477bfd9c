/*
 * Decides whether the Google account signed in right now still matches a recovery proof and holds
 * the shop's owner access in the cloud. revalidate compares the live identity with the proof, then
 * verifyAuthority loads two access documents and tests them field by field. Identity is read
 * through a callback every time, so each check sees the current account and not a remembered one.
 * A failed check throws its own code, which verifiedShopRecoveryMessage later turns into text for
 * the screen. Fields of an unexpected type are treated as not granting access.
 */
#include "services/auth/verified_shop_recovery.hpp"

#include <algorithm>

#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

using Code = VerifiedShopRecoveryCode;

[[noreturn]] void fail(Code code) { throw VerifiedShopRecoveryException(code); }

// The pointer reaches into the map, so it is usable only while that map lives. Null means the key
// is absent, which callers tell apart from a value of the wrong type.
const CloudValue* findField(const CloudMap& map, std::string_view key) {
  const auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

// The type is tested before the value is read, so an absent field or a number never matches a
// text.
bool holdsText(const CloudValue* value, std::string_view text) {
  return value && value->type() == CloudValue::Type::String && value->asString() == text;
}

// Only a boolean true counts; the text "true" or the number 1 does not.
bool holdsTrue(const CloudValue* value) {
  return value && value->type() == CloudValue::Type::Boolean && value->asBool();
}

// A `storeId` field, when there is one, names the shop.
bool storeIdFits(const CloudMap& map, const std::string& storeId) {
  const CloudValue* value = findField(map, "storeId");
  return !value || holdsText(value, storeId);
}

// A missing document fails, and so does a missing `enabled` or `ownerUid`; only `storeId` may be
// absent.
bool testEnrollmentHolds(const std::optional<CloudMap>& enrollment, const std::string& storeId,
                         const std::string& uid) {
  return enrollment && holdsTrue(findField(*enrollment, "enabled")) &&
         holdsText(findField(*enrollment, "ownerUid"), uid) && storeIdFits(*enrollment, storeId);
}

// Keeps a missing document distinct from an existing but empty one: the first ends in
// ownerNotFound, the second in ownerMismatch.
std::optional<CloudMap> dataOf(const DocumentSnapshot& snapshot) {
  if (!snapshot.exists) return std::nullopt;
  return snapshot.data;
}

// The shop code is taken by value because the second path is built after the first read has
// suspended. An error in either read fails the whole load.
Future<VerifiedShopAccess> loadShopAccess(CloudDocuments& documents, std::string storeId) {
  const DocumentSnapshot owner = co_await documents.get(DocumentPath("shopOwnerAccess/" + storeId), ReadSource::Server);
  const DocumentSnapshot enrollment = co_await documents.get(
      DocumentPath("shopOwnerAccess/" + storeId + "/recovery/testEnrollment"), ReadSource::Server);
  co_return VerifiedShopAccess{.owner = dataOf(owner), .testEnrollment = dataOf(enrollment)};
}

}  // namespace

std::string verifiedShopRecoveryCodeName(VerifiedShopRecoveryCode code) {
  switch (code) {
    case Code::invalidStoreId:
      return "invalidStoreId";
    case Code::identityNotReady:
      return "identityNotReady";
    case Code::identityChanged:
      return "identityChanged";
    case Code::ownerNotFound:
      return "ownerNotFound";
    case Code::ownerMismatch:
      return "ownerMismatch";
    case Code::accessDisabled:
      return "accessDisabled";
    case Code::accessUnavailable:
      return "accessUnavailable";
    case Code::policyNotReady:
      return "policyNotReady";
  }
  return "unknown";
}

std::string VerifiedShopRecoveryIdentity::normalizedGoogleEmail() const {
  return asciiLowerCase(trimWhitespace(email));
}

bool VerifiedShopRecoveryIdentity::isVerifiedGoogle() const {
  return !uid.empty() && googleProvider && emailVerified && !normalizedGoogleEmail().empty();
}

// The returned reader holds a reference, so the auth object must outlive it. It asks for the
// current user on every call, which is what lets a change of account be noticed.
VerifiedShopRecovery::IdentityReader VerifiedShopRecovery::cloudIdentity(CloudAuth& auth) {
  return [&auth]() -> std::optional<VerifiedShopRecoveryIdentity> {
    const CloudUser user = auth.currentUser();
    if (!user.signedIn()) return std::nullopt;
    const bool google =
        std::find(user.providerIds.begin(), user.providerIds.end(), cloud_provider::kGoogle) != user.providerIds.end();
    return VerifiedShopRecoveryIdentity{
        .uid = user.uid, .email = user.email, .googleProvider = google, .emailVerified = user.emailVerified};
  };
}

VerifiedShopRecovery::AccessLoader VerifiedShopRecovery::cloudAccess(CloudDocuments& documents) {
  return [&documents](std::string storeId) { return loadShopAccess(documents, std::move(storeId)); };
}

// The proof's address is compared as it stands, so it must already be in normalized form. An empty
// uid in the proof is refused before it can be compared with anything.
Future<VerifiedShopRecoveryProof> VerifiedShopRecovery::revalidate(VerifiedShopRecoveryProof proof) {
  co_await scope_.requireCloud(proof.storeId);
  const std::optional<VerifiedShopRecoveryIdentity> identity = identity_();
  if (proof.uid.empty() || !identity || !identity->isVerifiedGoogle()) fail(Code::identityNotReady);
  if (identity->uid != proof.uid) fail(Code::identityChanged);
  if (identity->normalizedGoogleEmail() != proof.googleEmail) fail(Code::identityChanged);
  co_await verifyAuthority(proof.storeId, *identity);
  // The uid and address are taken from the live identity just checked; the shop's name is carried
  // over from the given proof.
  co_return VerifiedShopRecoveryProof{.storeId = proof.storeId,
                                      .uid = identity->uid,
                                      .googleEmail = identity->normalizedGoogleEmail(),
                                      .shopName = proof.shopName};
}

// Signing out, losing the verified flag and switching accounts all count as a changed identity
// here.
void VerifiedShopRecovery::assertIdentity(const VerifiedShopRecoveryIdentity& captured) const {
  const std::optional<VerifiedShopRecoveryIdentity> now = identity_();
  if (!now || !now->isVerifiedGoogle() || now->uid != captured.uid ||
      now->normalizedGoogleEmail() != captured.normalizedGoogleEmail()) {
    fail(Code::identityChanged);
  }
}

Future<void> VerifiedShopRecovery::verifyAuthority(std::string storeId, VerifiedShopRecoveryIdentity captured) {
  co_await scope_.requireCloud(storeId);
  assertIdentity(captured);
  std::optional<VerifiedShopAccess> access;
  try {
    // The load gets 8 seconds. The cloud guard is repeated afterwards because the shop's state may
    // have changed during the wait; inside this try its failure counts as unavailable access.
    access = co_await withTimeout(scheduler_, access_(storeId), kAccessLoadLimit, "shopOwnerAccess");
    co_await scope_.requireCloud(storeId);
  } catch (...) {
    access.reset();
  }
  // Identity is tested before the load's result, so a change of account is reported as such even
  // when the load failed too.
  assertIdentity(captured);
  if (!access) fail(Code::accessUnavailable);
  checkOwner(access->owner, storeId, captured.uid);
  if (!testEnrollmentHolds(access->testEnrollment, storeId, captured.uid)) fail(Code::policyNotReady);
}

// The order picks the code: a record belonging to another uid is a mismatch even if it is also
// disabled.
void VerifiedShopRecovery::checkOwner(const std::optional<CloudMap>& owner, const std::string& storeId,
                                      const std::string& uid) const {
  if (!owner) fail(Code::ownerNotFound);
  if (!holdsText(findField(*owner, "ownerUid"), uid) || !storeIdFits(*owner, storeId)) fail(Code::ownerMismatch);
  // An absent flag means not disabled, but one of any other type, such as the text "false", blocks
  // access.
  const CloudValue* disabled = findField(*owner, "disabled");
  if (disabled && (disabled->type() != CloudValue::Type::Boolean || disabled->asBool())) fail(Code::accessDisabled);
  if (!recoveryPolicyHolds(*owner)) fail(Code::policyNotReady);
}

bool VerifiedShopRecovery::recoveryPolicyHolds(const CloudMap& owner) const {
  // When the newer field exists it decides alone; a bad value there does not fall back to the
  // older fields. The map must hold exactly the two expected entries, so an additional one makes
  // it fail.
  if (const CloudValue* login = findField(owner, "googleOwnerLogin")) {
    if (login->type() != CloudValue::Type::Map) return false;
    const CloudMap& policy = login->asMap();
    return policy.size() == 2 && holdsTrue(findField(policy, "enabled")) &&
           holdsText(findField(policy, "totpPolicy"), kConfirmedTotpPolicy);
  }
  const CloudValue* expires = findField(owner, "googleRecoveryExpiresAt");
  if (!holdsTrue(findField(owner, "googleRecoveryEnabled")) ||
      !holdsText(findField(owner, "googleRecoveryTotpPolicy"), kConfirmedTotpPolicy) || !expires ||
      expires->type() != CloudValue::Type::Timestamp) {
    return false;
  }
  const DateTime now = clock_.now();
  const DateTime& end = expires->asTimestamp();
  // The end must lie ahead, but by no more than 1800 seconds: at 12:00:00 an end of 12:30:00
  // passes, while 12:30:01 and 12:00:00 both fail.
  return end.isAfter(now) && !end.isAfter(now.add(kOlderPolicyWindow));
}

// The pointer must hold an exception, since rethrowing a null one is undefined. Errors of other
// types fall through to the general text at the end.
std::string verifiedShopRecoveryMessage(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const VerifiedShopRecoveryException& error) {
    switch (error.code()) {
      case Code::invalidStoreId:
        return "กรอกรหัสร้านมือถือ 10 หลักให้ถูกต้อง";
      case Code::identityNotReady:
      case Code::identityChanged:
        return "กรุณาเข้า Google ของเจ้าของร้านอีกครั้ง";
      case Code::accessUnavailable:
        return "ตรวจสิทธิ์ร้านไม่ได้ กรุณาตรวจอินเทอร์เน็ตแล้วลองใหม่";
      case Code::ownerNotFound:
      case Code::ownerMismatch:
        return "ไม่พบสิทธิ์เจ้าของร้านสำหรับ Google นี้ กรุณาตรวจรหัสร้านและบัญชี Google";
      case Code::accessDisabled:
        return "ร้านนี้ระงับการเข้าถึง กรุณาติดต่อผู้ดูแล";
      case Code::policyNotReady:
        return "ร้านนี้ยังไม่พร้อมเข้าจากเครื่องใหม่ กรุณาติดต่อผู้ดูแลเพื่อตรวจสิทธิ์ Google และนโยบายการเข้าสู่ระบบ";
    }
  } catch (const StateError& error) {
    return error.what();
  } catch (...) {
  }
  return "เข้าสู่ระบบไม่สำเร็จ";
}

}  // namespace tamberlo

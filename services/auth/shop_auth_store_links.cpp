// The guarded changes of sign-in links of ShopAuthStore.
#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/build_settings.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/auth/shop_auth_store.hpp"

namespace tamberlo {
namespace {

// One key holds the whole account list, so a write for one shop replaces the text of all shops.
std::string linksKey() { return std::string(pref_keys::kShopAuth); }

// An empty authorizer counts as permission here. Callers that must have one test for it first, as
// rememberPasswordMetadata does.
bool authorizes(const AccountAuthorizer& authorize) { return !authorize || authorize(); }

void requireOwner(const AccountAuthorizer& authorize) {
  if (!authorizes(authorize)) throw StateError(ShopAuthStore::kOwnerOnly);
}

std::string linkedAddress(const std::string& address) { return asciiLowerCase(trimWhitespace(address)); }

// An error inside the callback counts as no.
AccountAuthorizer quietAuthorizer(AccountAuthorizer authorize) {
  // An empty callback answers no, the opposite of authorizes. It has to be tested inside the
  // lambda, because the wrapper itself is not empty and would hide it.
  return [authorize = std::move(authorize)] {
    try {
      return authorize && authorize();
    } catch (...) {
      return false;
    }
  };
}

// The same owner, still signed in to the cloud as the noted user. Made
// outside the coroutine: g++ 12 destroys a lambda made inside a coroutine
// frame twice.
AccountAuthorizer sameCloudUser(AccountAuthorizer authorize, ShopPasswordAuthService& passwords, std::string noted) {
  // Keeps a pointer to the service, which must outlive the callback. The uid is read anew at each
  // call, so signing out or switching user later turns the answer to no; with an empty noted uid,
  // signing in does.
  return [authorize = std::move(authorize), service = &passwords, noted = std::move(noted)] {
    return authorizes(authorize) && service->currentUid() == noted;
  };
}

}  // namespace

// A missing account gives a default Revision, so callers can compare before and after without a
// special case for a shop not yet known.
ShopAuthStore::Revision ShopAuthStore::revisionAt(std::string_view storeId) const {
  const ShopAuthAccount* account = find(storeId);
  return account == nullptr ? Revision() : Revision(account->revision.value);
}

// Tests permission first, then the revision in memory against the one noted earlier. A caller
// repeats it after a co_await, because the account or the sign-in may have changed while the
// coroutine was suspended.
void ShopAuthStore::requireUnchanged(const AccountAuthorizer& authorize, std::string_view storeId, Revision expected,
                                     const char* message) const {
  requireOwner(authorize);
  if (revisionAt(storeId) != expected) throw StateError(message);
}

// Starts from the stored list, not from memory, and touches one shop's entry, so that entries of
// other shops saved by another window are carried over. No record means erase, and a record for an
// unlisted code is appended. Only the text is built here; nothing is written.
std::string ShopAuthStore::diskCandidate(const std::string& code, const std::optional<ShopAuthAccount>& record) {
  const std::string normal = normalizePhone(code);
  StoredList list = diskAccounts();
  const auto stored = findCode(list, normal);
  if (!record) {
    if (stored != list.end()) list.erase(stored);
  } else if (stored != list.end()) {
    stored->account = *record;
  } else {
    list.push_back({normal, *record});
  }
  return encodeAccounts(list);
}

// A write can fall short in two ways, by giving false or by throwing. The save steps treat both as
// not saved.
Future<bool> ShopAuthStore::writeCandidate(std::string text) {
  return deletionGuardedSetString(fence_, preferences_, linksKey(), std::move(text));
}

// Undoes a write that must not count. The save steps change memory only after success, so find
// still gives the old account; one that is missing from memory is removed from the stored list.
// Errors are swallowed so that the caller goes on to throw its own.
Future<void> ShopAuthStore::putStoredListBack(std::string storeId) {
  try {
    const ShopAuthAccount* current = find(storeId);
    std::string text = diskCandidate(storeId, current ? std::optional(*current) : std::nullopt);
    co_await writeCandidate(std::move(text));
  } catch (...) {
  }
}

// The code serves as both store id and phone. A missing or empty name gets a default: code
// 0812345678 without a shop name gives "ร้าน 0812345678".
ShopAuthAccount ShopAuthStore::newLinkedAccount(const std::string& code, const std::optional<std::string>& shopName,
                                                const std::optional<std::string>& ownerName) const {
  ShopAuthAccount account;
  account.storeId = code;
  account.phone = code;
  account.shopName = shopName && !shopName->empty() ? *shopName : "ร้าน " + code;
  account.ownerName = ownerName && !ownerName->empty() ? *ownerName : "เจ้าของร้าน";
  account.createdAt = clock_.now();
  return account;
}

Future<void> ShopAuthStore::linkSocial(std::optional<std::string> appleEmail, std::optional<std::string> googleEmail,
                                       std::string code, AccountAuthorizer authorize) {
  co_await hydrate();
  requireOwner(authorize);
  DemoShop::requireMutableAccount(code);
  const std::string normal = normalizePhone(code);
  const ShopAuthAccount* found = find(normal);
  // An unknown shop ends quietly here, whereas unlinkLocalSocialShortcut throws for it.
  if (found == nullptr) co_return;
  ShopAuthAccount::Patch patch;
  if (googleEmail) {
    patch.googleEmail = linkedAddress(*googleEmail);
    // Clears the mark that unlinking sets, so that a linked address and an unlinked mark do not
    // stand side by side.
    patch.googleLoginUnlinked = false;
  }
  if (appleEmail) {
    patch.appleEmail = linkedAddress(*appleEmail);
    patch.appleLoginUnlinked = false;
  }
  const ShopAuthAccount next = found->copyWith(patch);
  // The revision seen while building the patch goes along. A change that lands while this save
  // waits its turn then makes it fail, instead of being overwritten.
  co_await saveSocialShortcut(normal, found->revision.value, next, authorize);
}

// Removes one provider's address once the owner has given proof: a verified cloud session if the
// account has a cloud password, otherwise the typed password against the local hash. The revision
// and the cloud uid are noted first and checked again after each cloud call.
Future<void> ShopAuthStore::unlinkLocalSocialShortcut(AccountAuthorizer authorize, std::string typedPassword,
                                                      bool google, ShopPasswordAuthService& passwords,
                                                      std::string code) {
  requireOwner(authorize);
  co_await hydrate();
  // Asked a second time because hydrate suspends, and permission may be gone by then.
  requireOwner(authorize);
  DemoShop::requireMutableAccount(code);
  const std::string normal = normalizePhone(code);
  const ShopAuthAccount* found = find(normal);
  if (found == nullptr) throw StateError(kNoLocalAccount);
  // A copy, since the pointer from find may not survive the awaits below.
  const ShopAuthAccount account = *found;
  const Revision revision = account.revision.value;
  const std::string noted = passwords.currentUid();
  const AccountAuthorizer held = sameCloudUser(authorize, passwords, noted);
  requireUnchanged(held, normal, revision, kRecordChanged);
  if (account.cloudPasswordEnabled) {
    // The signed-in user must be the principal stored with the account, and without a stored
    // version there is nothing to verify the session against.
    if (noted.empty() || noted != account.cloudPasswordPrincipalUid || account.cloudPasswordCredentialVersion.empty()) {
      throw StateError(kSignInFirst);
    }
    const ShopPasswordSession session =
        co_await passwords.verifySession(normal, account.cloudPasswordCredentialVersion);
    requireUnchanged(held, normal, revision, kRecordChanged);
    // verifySession compares with the user it finds at its own start; this compares with the uid
    // and version noted here, before the wait.
    if (session.storeId != normal || session.principalUid != noted ||
        session.credentialVersion != account.cloudPasswordCredentialVersion) {
      throw StateError(kSessionNotConfirmed);
    }
  } else {
    if (account.passwordHash.empty()) throw StateError(kSetPasswordFirst);
    // The partner shop is not asked about, because isEnrolled throws for its code.
    if (normal != buildSettings().partnerShopCode) {
      const bool enrolled = co_await passwords.isEnrolled(normal);
      requireUnchanged(held, normal, revision, kRecordChanged);
      // The cloud knows a password that this account has no note of, so the local hash is not
      // accepted as proof until the owner signs in again.
      if (enrolled) throw StateError(kSignInAgainFirst);
    }
    if (!verifySecret(typedPassword, account.passwordHash)) throw StateError(kShopPasswordRejected);
  }
  requireUnchanged(held, normal, revision, kRecordChanged);
  // The mark is set in the same change as the address, and linkSocial resets it when an address is
  // linked again.
  const ShopAuthAccount next = google ? account.copyWith({.googleEmail = "", .googleLoginUnlinked = true})
                                      : account.copyWith({.appleEmail = "", .appleLoginUnlinked = true});
  // Passes held rather than authorize, so that the queued save also refuses if the cloud user has
  // changed.
  co_await saveSocialShortcut(normal, revision, next, held);
}

// Goes through chain_ so that saves take turns and do not build on each other's half-finished
// state. It is a plain function because the lambda must not be made inside a coroutine frame; see
// sameCloudUser. The lambda owns its values, as it may run after the arguments are gone.
Future<void> ShopAuthStore::saveSocialShortcut(std::string code, Revision expected, ShopAuthAccount next,
                                               AccountAuthorizer authorize) {
  return chain_.run<void>(
      [this, code = std::move(code), expected, next = std::move(next), authorize = std::move(authorize)] {
        return saveSocialShortcutNow(code, expected, next, authorize);
      });
}

// The order is check, write, check again, then change memory and notify. Memory comes last, so a
// failed save leaves the old account there for putStoredListBack to restore.
Future<void> ShopAuthStore::saveSocialShortcutNow(std::string code, Revision expected, ShopAuthAccount next,
                                                  AccountAuthorizer authorize) {
  requireUnchanged(authorize, code, expected, kRecordChanged);
  // Built with nothing between it and the write: another window's write
  // in between would be lost.
  const std::string candidate = diskCandidate(code, next);
  bool counts = false;
  try {
    counts = co_await writeCandidate(candidate);
    // A throw here lands in the catch below, so a finished write whose rights or revision no
    // longer hold is undone like a failed one.
    if (counts) requireUnchanged(authorize, code, expected, kRecordChanged);
  } catch (...) {
    // Only a flag is set, because co_await is not allowed inside a catch handler; the undoing
    // follows after it.
    counts = false;
  }
  if (!counts) {
    // Reloads first, to compare with what is stored now. Only text that is still this candidate is
    // put back; different text means the write did not land or someone wrote later, and it stays.
    preferences_.reload();
    if (preferences_.getString(linksKey()).value_or("") == candidate) co_await putStoredListBack(code);
    throw StateError(kLinkSaveFailed);
  }
  put(std::move(next));
  notify();
}

// The account seen before enrolling becomes the expected one, so a change made during the
// enrolment is refused. Without it, no earlier revision is compared.
Future<ShopAuthAccount> ShopAuthStore::rememberPasswordEnrollment(AccountAuthorizer authorize,
                                                                  std::optional<ShopAuthAccount> seenBefore,
                                                                  ShopPasswordEnrollment enrollment) {
  return rememberPasswordMetadata(std::move(authorize), {.code = enrollment.storeId,
                                                         .principalUid = enrollment.principalUid,
                                                         .credentialVersion = enrollment.credentialVersion,
                                                         .cloudTotpEnabled = enrollment.totpEnabled,
                                                         .expected = std::move(seenBefore)});
}

// The names serve only when the account has to be created; an existing one keeps its own. No
// expected account is given, so the save takes the record as it finds it.
Future<ShopAuthAccount> ShopAuthStore::rememberPasswordSession(AccountAuthorizer authorize,
                                                               ShopPasswordSession session) {
  return rememberPasswordMetadata(std::move(authorize), {.code = session.storeId,
                                                         .principalUid = session.principalUid,
                                                         .credentialVersion = session.credentialVersion,
                                                         .cloudTotpEnabled = session.totpEnabled,
                                                         .shopName = session.shopName,
                                                         .ownerName = session.ownerName});
}

// Hashes the new password at once, so that only the hash travels on to the queue. Password, TOTP
// state and secret that are not given stay unset and leave the stored values as they are.
Future<ShopAuthAccount> ShopAuthStore::applyVerifiedPasswordSecurity(AccountAuthorizer authorize,
                                                                     ShopAuthAccount seenBefore,
                                                                     ShopPasswordSession session,
                                                                     std::optional<std::string> newPassword,
                                                                     std::optional<bool> newTotpEnabled,
                                                                     std::optional<std::string> newTotpSecret) {
  std::optional<std::string> passwordHash;
  if (newPassword) passwordHash = hashPassword(*newPassword);
  return rememberPasswordMetadata(std::move(authorize), {.code = session.storeId,
                                                         .principalUid = session.principalUid,
                                                         .credentialVersion = session.credentialVersion,
                                                         .cloudTotpEnabled = session.totpEnabled,
                                                         .expected = std::move(seenBefore),
                                                         .passwordHash = std::move(passwordHash),
                                                         .totpEnabled = newTotpEnabled,
                                                         .totpSecret = std::move(newTotpSecret)});
}

Future<ShopAuthAccount> ShopAuthStore::rememberPasswordMetadata(AccountAuthorizer authorize, PasswordMetadata m) {
  co_await hydrate();
  // Tested separately, because requireOwner lets an empty authorizer pass.
  if (!authorize) throw StateError(kOwnerOnly);
  requireOwner(authorize);
  DemoShop::requireMutableAccount(m.code);
  // An expected account of another shop is refused too; its revision would say nothing about the
  // record being changed.
  if (!isValidThaiMobile(m.code) || m.code == buildSettings().partnerShopCode || m.principalUid.empty() ||
      m.credentialVersion.empty() || (m.expected && m.expected->storeId != m.code)) {
    throw StateError(kInvalidShopProof);
  }
  const ShopAuthAccount remembered = co_await queuePasswordMetadata(std::move(authorize), std::move(m));
  co_return remembered;
}

Future<ShopAuthAccount> ShopAuthStore::queuePasswordMetadata(AccountAuthorizer authorize, PasswordMetadata m) {
  return chain_.run<ShopAuthAccount>(
      [this, authorize = std::move(authorize), m = std::move(m)] { return rememberPasswordMetadataNow(authorize, m); });
}

// Creates the account if the shop is unknown, otherwise changes only the cloud fields and the
// local secrets that were given.
Future<ShopAuthAccount> ShopAuthStore::rememberPasswordMetadataNow(AccountAuthorizer authorize, PasswordMetadata m) {
  requireOwner(authorize);
  const ShopAuthAccount* found = find(m.code);
  const Revision current = revisionAt(m.code);
  // If the caller saw revision 4 and the account is now at 5, this throws before anything is
  // written.
  if (m.expected && current != Revision(m.expected->revision.value)) throw StateError(kRecordChanged);
  const ShopAuthAccount base = found ? *found : newLinkedAccount(m.code, m.shopName, m.ownerName);
  const ShopAuthAccount next = base.copyWith({.cloudPasswordCredentialVersion = m.credentialVersion,
                                              .cloudPasswordEnabled = true,
                                              .cloudPasswordPrincipalUid = m.principalUid,
                                              .cloudPasswordTotpEnabled = m.cloudTotpEnabled,
                                              .passwordHash = m.passwordHash,
                                              .totpEnabled = m.totpEnabled,
                                              .totpSecret = m.totpSecret});
  requireUnchanged(authorize, m.code, current, kRecordChanged);
  const std::string candidate = diskCandidate(m.code, next);
  bool counts = false;
  try {
    counts = co_await writeCandidate(candidate);
    // The text of this error is lost in the catch; the caller gets the one thrown below.
    if (counts) requireUnchanged(authorize, m.code, current, kRightsOrRecordChanged);
  } catch (...) {
    counts = false;
  }
  if (!counts) {
    co_await putStoredListBack(m.code);
    throw StateError(kRightsOrRecordChanged);
  }
  put(next);
  notify();
  // Read back with find, so the caller gets the account as the store now holds it.
  co_return *find(m.code);
}

Future<ShopAuthAccount> ShopAuthStore::rememberVerifiedGoogleOwner(AccountAuthorizer authorize,
                                                                   VerifiedShopRecoveryProof proof) {
  // Wrapped once, so that an empty or throwing callback reads as no in the checks that follow, the
  // one after the write included.
  const AccountAuthorizer held = quietAuthorizer(std::move(authorize));
  co_await hydrate();
  requireOwner(held);
  DemoShop::requireMutableAccount(proof.storeId);
  const ShopAuthAccount* found = find(proof.storeId);
  // A shop bound to another Google uid is refused. One without a uid, or with the same uid, goes
  // on.
  if (found != nullptr && !found->googleRecoveryUid.empty() && found->googleRecoveryUid != proof.uid) {
    throw StateError(kGoogleOwnerChanged);
  }
  ShopAuthAccount next;
  if (found != nullptr) {
    // An existing account keeps its email; only the Google address and uid change. A new account
    // takes the Google address for both.
    next = found->copyWith({.googleEmail = proof.googleEmail, .googleRecoveryUid = proof.uid});
  } else {
    next = newLinkedAccount(proof.storeId, proof.shopName, std::nullopt);
    next.email = proof.googleEmail;
    next.googleEmail = proof.googleEmail;
    next.googleRecoveryUid = proof.uid;
  }
  // Nothing suspends between find and revisionAt, so the revision belongs to the account that next
  // was built from.
  const ShopAuthAccount remembered =
      co_await queueVerifiedGoogleOwner(held, proof.storeId, revisionAt(proof.storeId), std::move(next));
  co_return remembered;
}

Future<ShopAuthAccount> ShopAuthStore::queueVerifiedGoogleOwner(AccountAuthorizer authorize, std::string code,
                                                                Revision expected, ShopAuthAccount next) {
  return chain_.run<ShopAuthAccount>(
      [this, authorize = std::move(authorize), code = std::move(code), expected, next = std::move(next)] {
        return rememberVerifiedGoogleOwnerNow(authorize, code, expected, next);
      });
}

Future<ShopAuthAccount> ShopAuthStore::rememberVerifiedGoogleOwnerNow(AccountAuthorizer authorize, std::string code,
                                                                      Revision expected, ShopAuthAccount next) {
  requireUnchanged(authorize, code, expected, kRecordChangedSignIn);
  const std::string candidate = diskCandidate(code, next);
  bool written = false;
  bool failed = false;
  try {
    written = co_await writeCandidate(candidate);
  } catch (...) {
    failed = true;
  }
  // Tested without throwing, since the list must be put back first. The callback can be called
  // directly because rememberVerifiedGoogleOwner passes the wrapped one, which is not empty.
  const bool holds = written && revisionAt(code) == expected && authorize();
  if (!holds) {
    co_await putStoredListBack(code);
    // failed separates a write that threw from one that was refused or overtaken, and so picks the
    // message.
    throw StateError(failed ? kOwnerSaveFailed : kRightsOrRecordChangedSignIn);
  }
  put(std::move(next));
  notify();
  co_return *find(code);
}

}  // namespace tamberlo

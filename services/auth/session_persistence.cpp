/*
 * Stores the signed-in shop session as one JSON text in the preferences and decides on load
 * whether it may come back. Saves and clears queue on writes_, so they do not interleave; loading
 * runs outside that queue. A verified save adds the owner's uid, an optional credential version
 * and a write id to the entry. A later plain save of the same shop carries that binding over, and
 * loading confirms it with the cloud before the session is returned. Storage is compared with the
 * exact text written or read to notice changes made during a wait.
 */
#include "services/auth/session_persistence.hpp"

#include <regex>

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/uuid/uuid.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kOwnerUid = "verifiedFirebaseOwnerUid";
constexpr const char* kCredentialVersion = "serverCredentialVersion";
// A new UUID for each bound write makes its text unique, so comparing texts tells two writes of
// the same session apart.
constexpr const char* kWriteId = "verifiedSessionWriteId";

std::string sessionKey() { return std::string(pref_keys::kShopSession); }

// A text that is not blank, else nothing.
std::optional<std::string> filledText(const Json& entry, const char* key) {
  // Trimming is only for the blank test; the text comes back with its spaces, so a later
  // comparison of uids is exact.
  const auto it = entry.find(key);
  if (it == entry.end() || !it->is_string() || trimWhitespace(it->get<std::string>()).empty()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::string> validVersion(const Json& entry) {
  const auto it = entry.find(kCredentialVersion);
  if (it == entry.end() || !it->is_string()) return std::nullopt;
  const std::string version = it->get<std::string>();
  if (!SessionPersistence::isValidCredentialVersion(version)) return std::nullopt;
  return version;
}

// A missing callback or one that throws counts as a refusal.
bool askSafely(const std::function<bool()>& authorize) {
  try {
    return authorize && authorize();
  } catch (...) {
    return false;
  }
}

}  // namespace

bool SessionPersistence::isValidCredentialVersion(const std::string& version) {
  // Takes five groups of 8, 4, 4, 4 and 12 hex digits in either case. regex_match must cover the
  // whole text, so extra characters around a valid version fail.
  static const std::regex pattern("^[a-fA-F0-9]{8}-[a-fA-F0-9]{4}-[a-fA-F0-9]{4}-[a-fA-F0-9]{4}-[a-fA-F0-9]{12}$");
  return std::regex_match(version, pattern);
}

Future<void> SessionPersistence::saveShop(StoreSession session) {
  // The error is logged and swallowed here, so the caller's future completes even when nothing was
  // saved.
  return writes_.run<void>([this, session] { return saveShopNow(session); }).onError([this](std::exception_ptr e) {
    c_.logger.debug("shop session save failed: " + errorText(e));
  });
}

Future<void> SessionPersistence::saveShopNow(StoreSession session) {
  // The scope changes before storage is touched, so it holds even if the write below is skipped or
  // fails.
  c_.deviceScope.setCurrentShop(session.storeId);
  Json entry = session.toJson();
  try {
    const std::optional<std::string> stored = c_.preferences.getString(sessionKey());
    const Json previous = stored ? Json::parse(*stored) : Json();
    // A binding belongs to one shop; when another shop's session was stored, the new entry starts
    // without it.
    const bool sameShop =
        previous.is_object() && previous.contains("storeId") && previous["storeId"] == Json(session.storeId);
    if (sameShop) {
      const std::optional<std::string> owner = filledText(previous, kOwnerUid);
      const std::optional<std::string> version = validVersion(previous);
      // A damaged binding is never traded for a plain session.
      if (previous.contains(kCredentialVersion) && (!owner || !version)) co_return;
      // A version without an owner has already returned above, so an entry with no owner here is
      // simply saved plain.
      if (owner) {
        entry[kOwnerUid] = *owner;
        if (version) entry[kCredentialVersion] = *version;
        entry[kWriteId] = newUuidV4();
      }
    }
  } catch (const std::exception&) {
    // An unreadable entry carries no binding over.
  }
  const std::string key = sessionKey();
  const std::string text = entry.dump();
  const bool saved = co_await deletionGuardedSetString(c_.fence, c_.preferences, key, text);
  // The throw reaches the onError of saveShop(), which logs it.
  if (!saved) throw std::runtime_error("the preferences store did not save the session");
}

Future<bool> SessionPersistence::saveVerifiedShop(StoreSession session, std::function<bool()> authorize,
                                                  std::string ownerUid,
                                                  std::optional<std::string> serverCredentialVersion) {
  // These checks run before queueing, so a refused call leaves the queue and the store untouched.
  if (trimWhitespace(ownerUid).empty() || trimWhitespace(session.storeId).empty() ||
      DemoShop::isDemo(session.storeId) ||
      (serverCredentialVersion && !isValidCredentialVersion(*serverCredentialVersion)) || !askSafely(authorize)) {
    return Future<bool>::value(false);
  }
  Json entry = session.toJson();
  entry[kOwnerUid] = ownerUid;
  if (serverCredentialVersion) entry[kCredentialVersion] = *serverCredentialVersion;
  entry[kWriteId] = newUuidV4();
  return writes_.run<bool>([this, text = entry.dump(), authorize] { return saveVerifiedNow(text, authorize); });
}

Future<bool> SessionPersistence::saveVerifiedNow(std::string entry, std::function<bool()> authorize) {
  // Earlier writes may have taken time since the call was queued, so permission is asked again
  // when its turn comes.
  if (!askSafely(authorize)) co_return false;
  std::optional<std::string> previous;
  bool written = false;
  // Puts the earlier entry back, only over this call's own write.
  const auto rollBack = [&] {
    // If the stored text is no longer this entry, someone else has written since, and restoring
    // the old one would destroy their data.
    if (!written || c_.preferences.getString(sessionKey()) != entry) return;
    try {
      // With no earlier entry, going back means removing the key.
      previous ? c_.preferences.setString(sessionKey(), *previous) : c_.preferences.remove(sessionKey());
    } catch (...) {
    }
  };
  try {
    previous = c_.preferences.getString(sessionKey());
    if (!askSafely(authorize)) co_return false;
    written = c_.preferences.setString(sessionKey(), entry);
    // Permission can be withdrawn while the write runs; the entry is then taken back.
    if (!written || !askSafely(authorize)) {
      rollBack();
      co_return false;
    }
    // No rollback is needed here: the entry is not the stored one, so rollBack() would do nothing.
    if (c_.preferences.getString(sessionKey()) != entry) co_return false;
    // A refusal at this last check falls through to the rollback below, as does an exception
    // caught in the block.
    if (askSafely(authorize)) co_return true;
  } catch (...) {
  }
  rollBack();
  co_return false;
}

Future<void> SessionPersistence::clearShop() {
  return writes_
      .run<void>([this]() -> Future<void> {
        // Being queued, the removal follows saves requested before it, so none of those can bring
        // the session back afterwards.
        c_.preferences.remove(sessionKey());
        return Future<void>::done();
      })
      .onError([this](std::exception_ptr e) { c_.logger.debug("shop session clear failed: " + errorText(e)); });
}

Future<std::optional<StoreSession>> SessionPersistence::loadShop() {
  return loadShopNow().onError([this](std::exception_ptr e) -> std::optional<StoreSession> {
    c_.logger.debug("shop session load failed: " + errorText(e));
    return std::nullopt;
  });
}

Future<std::optional<StoreSession>> SessionPersistence::loadShopNow() {
  const std::string text = c_.preferences.getString(sessionKey()).value_or("");
  if (text.empty()) co_return std::nullopt;
  // Text that is not JSON throws here, and loadShop() turns that into no session.
  const Json entry = Json::parse(text);
  if (!entry.is_object()) co_return std::nullopt;
  StoreSession session = StoreSession::fromJson(entry);
  if (trimWhitespace(session.storeId).empty()) co_return std::nullopt;
  const bool bound = entry.contains(kOwnerUid);
  const bool versioned = entry.contains(kCredentialVersion);
  // The version means nothing without the owner it was issued to, so the entry is refused.
  if (versioned && !bound) co_return std::nullopt;
  // An owner uid starting with "shop_" must come with a version: "shop_1" alone is refused before
  // the cloud is asked.
  if (bound && entry[kOwnerUid].is_string() && entry[kOwnerUid].get<std::string>().starts_with("shop_") && !versioned) {
    co_return std::nullopt;
  }
  if (bound) {
    const bool confirmed = co_await confirmBinding(entry, text, session);
    if (!confirmed) co_return std::nullopt;
  }
  if (DemoShop::isDemo(session.storeId)) {
    // The demo session is brought up to the current time and stored again. Awaiting saveShop() is
    // possible because this load is not itself in the writes_ queue; a queued task would wait for
    // itself.
    session = DemoShop::currentSession(session, c_.clock.now());
    co_await saveShop(session);
  }
  c_.deviceScope.setCurrentShop(session.storeId);
  co_return session;
}

// The parameters are copies because the coroutine suspends several times. The cheap local checks
// come first, then cloud start-up, the signed-in uid and, when the entry has a version, the server
// check.
Future<bool> SessionPersistence::confirmBinding(Json entry, std::string text, StoreSession session) {
  const std::optional<std::string> owner = filledText(entry, kOwnerUid);
  if (!owner || DemoShop::isDemo(session.storeId)) co_return false;
  const bool cloudReady = co_await c_.initializeCloud();
  if (!cloudReady) co_return false;
  const std::string uid = co_await signedInUid();
  if (uid != *owner) co_return false;
  if (entry.contains(kCredentialVersion)) {
    const std::optional<std::string> version = validVersion(entry);
    if (!version) co_return false;
    const Future<ShopPasswordSession> verifying = c_.shopPassword.verifySession(session.storeId, *version);
    const ShopPasswordSession verified =
        co_await withTimeout(c_.scheduler, verifying, kVerifyLimit, std::string("session verify"));
    // The server's answer must agree on shop, owner and version; one difference refuses the entry.
    if (verified.storeId != session.storeId || verified.principalUid != *owner ||
        verified.credentialVersion != *version) {
      co_return false;
    }
    if (!unchanged(*owner, text)) co_return false;
  }
  // The user may have signed out or a save may have replaced the entry during the waits, so both
  // are compared again before the binding counts as confirmed.
  co_return unchanged(*owner, text);
}

// The first sign-in state the cloud reports, within its time limit.
Future<std::string> SessionPersistence::signedInUid() {
  Promise<std::string> first;
  Subscription watch = c_.auth.onStateChanged([first](const WatchEvent<CloudUser>& event) {
    event.isError() ? first.setError(event.error()) : first.setValue(event.value().uid);
  });
  try {
    const std::string uid = co_await withTimeout(c_.scheduler, first.future(), kSignInStateLimit, "sign-in state");
    watch.cancel();
    co_return uid;
  } catch (...) {
    // The watch is ended on this path too, so a timeout does not leave the listener registered.
    watch.cancel();
    throw;
  }
}

bool SessionPersistence::unchanged(const std::string& uid, const std::string& text) const {
  return c_.auth.currentUser().uid == uid && c_.preferences.getString(sessionKey()) == text;
}

// Works without waiting and returns futures that are already complete. Missing text, a value that
// is not an object, a blank admin id and a parse error all give nothing.
Future<std::optional<SuperAdminSession>> SessionPersistence::loadSuperAdmin() {
  try {
    const std::string text = c_.preferences.getString(std::string(pref_keys::kSuperAdminSession)).value_or("");
    if (text.empty()) return Future<std::optional<SuperAdminSession>>::value(std::nullopt);
    const Json entry = Json::parse(text);
    if (!entry.is_object()) return Future<std::optional<SuperAdminSession>>::value(std::nullopt);
    SuperAdminSession admin = SuperAdminSession::fromJson(entry, c_.clock);
    if (trimWhitespace(admin.adminId).empty()) return Future<std::optional<SuperAdminSession>>::value(std::nullopt);
    return Future<std::optional<SuperAdminSession>>::value(admin);
  } catch (const std::exception& e) {
    c_.logger.debug(std::string("superadmin session load failed: ") + e.what());
    return Future<std::optional<SuperAdminSession>>::value(std::nullopt);
  }
}

}  // namespace tamberlo

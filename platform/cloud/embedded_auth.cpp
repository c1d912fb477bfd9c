/*
 * Keeps one client's sign-in state and answers authentication calls against the user records in
 * the shared store. Every change of user goes through signInAs(), which replaces user, provider
 * and claims together, drops the cached ID token and queues an event for each listener. Listeners
 * remember the last user they were given, so repeats are suppressed. Provider sign-ins are refused
 * here; custom tokens are the way in.
 */
#include "platform/cloud/embedded_auth.hpp"

namespace tamberlo {
namespace {

constexpr std::chrono::hours kIdTokenLifetime{1};

// The values are matched to CloudUser's fields by position, so the order here must follow that
// struct.
CloudUser userOf(const EmbeddedUserRecord& record) {
  return {record.uid, record.isAnonymous, record.email, record.displayName, record.providerIds, record.emailVerified};
}

CloudException noUser() { return CloudException(cloud_code::kNoCurrentUser, "nobody is signed in"); }

CloudException offline() {
  return CloudException(cloud_code::kNetworkRequestFailed, "the authentication server cannot be reached offline");
}

}  // namespace

Subscription EmbeddedAuth::onStateChanged(std::function<void(const WatchEvent<CloudUser>&)> listener) {
  const uint64_t id = ++nextListener_;
  auto entry = std::make_shared<Listener>(Listener{.callback = std::move(listener)});
  listeners_->emplace(id, entry);
  // Queued events hold the listener weakly: once the subscription erases it from the map, events
  // still waiting find nothing and are dropped.
  std::weak_ptr<Listener> weak = entry;
  gate_.soon([this, weak] {
    auto listener = weak.lock();
    // A change may reach the listener before this first event, which then has nothing to add.
    // Conversely, if "u1" signs in before this runs, it delivers "u1" and the announced "u1" is
    // skipped as a repeat.
    if (!listener || listener->last) return;
    listener->last = user_;
    listener->callback(WatchEvent<CloudUser>::ofValue(user_));
  });
  // Held weakly so that a subscription ended after the listener map is gone does nothing.
  std::weak_ptr<std::map<uint64_t, std::shared_ptr<Listener>>> all = listeners_;
  return Subscription([all, id] {
    if (auto map = all.lock()) map->erase(id);
  });
}

void EmbeddedAuth::announce(const CloudUser& user) {
  for (const auto& [id, entry] : *listeners_) {
    std::weak_ptr<Listener> weak = entry;
    gate_.soon([weak, user] {
      auto listener = weak.lock();
      if (!listener || listener->last == user) return;
      listener->last = user;
      listener->callback(WatchEvent<CloudUser>::ofValue(user));
    });
  }
}

// The remembered user is left alone, so an error does not cause the same user to be delivered
// again.
void EmbeddedAuth::raiseStateError(const CloudException& error) {
  for (const auto& [id, entry] : *listeners_) {
    std::weak_ptr<Listener> weak = entry;
    gate_.soon([weak, error] {
      if (auto listener = weak.lock()) listener->callback(WatchEvent<CloudUser>::ofError(error));
    });
  }
}

void EmbeddedAuth::signInAs(CloudUser user, std::string provider, CloudMap claims) {
  // Compared before user_ is overwritten. Signing in again as an identical user raises no event,
  // but the token is still dropped because the claims may differ.
  const bool changed = !(user == user_);
  user_ = std::move(user);
  signInProvider_ = std::move(provider);
  claims_ = std::move(claims);
  token_.reset();
  if (changed) announce(user_);
}

Future<IdTokenResult> EmbeddedAuth::idToken(bool forceRefresh) {
  if (!user_.signedIn()) return gate_.failLater<IdTokenResult>(noUser());
  const DateTime now = store_.serverTime();
  // Tested before the offline check, so a cached token is still used offline. One issued at 10:00
  // expires at 11:00: at 10:59 it is reused, at 11:01 a new one is made.
  if (!forceRefresh && token_ && token_->expiresAt.isAfter(now)) {
    return gate_.later<IdTokenResult>([token = *token_] { return Future<IdTokenResult>::value(token); });
  }
  if (gate_.faults().offline()) return gate_.failLater<IdTokenResult>(offline());
  return gate_.call<IdTokenResult>([this] {
    // Checked again because the user may have signed out between the request and this step.
    if (!user_.signedIn()) throw noUser();
    if (!store_.users().find(user_.uid)) {
      throw CloudException(cloud_code::kUserNotFound, "the signed-in account no longer exists");
    }
    const DateTime issued = store_.serverTime();
    token_ = IdTokenResult{store_.users().issueIdToken(user_.uid), signInProvider_, claims_, issued,
                           issued.add(kIdTokenLifetime)};
    return Future<IdTokenResult>::value(*token_);
  });
}

Future<CloudUser> EmbeddedAuth::signInWithCustomToken(const std::string& token) {
  if (gate_.faults().offline()) return gate_.failLater<CloudUser>(offline());
  return gate_.call<CloudUser>([this, token] {
    const auto grant = store_.users().redeem(token);
    if (!grant) throw CloudException(cloud_code::kInvalidCustomToken, "the custom token is not valid");
    auto record = store_.users().find(grant->uid);
    // The first sign-in with an unknown uid creates its account, holding only the uid.
    if (!record) {
      record = EmbeddedUserRecord{.uid = grant->uid};
      store_.users().put(*record);
    }
    signInAs(userOf(*record), std::string(cloud_provider::kCustom), grant->claims);
    return Future<CloudUser>::value(user_);
  });
}

Future<void> EmbeddedAuth::signOut() {
  return gate_.call<void>([this] {
    // Signing out is a change to the empty user, so listeners receive a user with no uid; if
    // nobody was signed in, they hear nothing.
    signInAs({}, "", {});
    return Future<void>::done();
  });
}

// Shared refusal for the three provider calls below, whose arguments are ignored.
template <class T>
Future<T> EmbeddedAuth::notAllowed() {
  return gate_.failLater<T>(
      CloudException(cloud_code::kOperationNotAllowed, "provider sign-in is not available on this device"));
}

Future<CloudUser> EmbeddedAuth::signInWithProvider(const AuthProvider&) { return notAllowed<CloudUser>(); }

Future<CloudUser> EmbeddedAuth::signInWithCredential(const OAuthCredential&) { return notAllowed<CloudUser>(); }

Future<void> EmbeddedAuth::reauthenticateWithProvider(const AuthProvider&) { return notAllowed<void>(); }

Future<void> EmbeddedAuth::deleteCurrentUser() {
  if (!user_.signedIn()) return gate_.failLater<void>(noUser());
  if (gate_.faults().offline()) return gate_.failLater<void>(offline());
  return gate_.call<void>([this] {
    if (!user_.signedIn()) throw noUser();
    // The account must go first, since signInAs() clears the uid needed to find it.
    store_.users().remove(user_.uid);
    signInAs({}, "", {});
    return Future<void>::done();
  });
}

}  // namespace tamberlo

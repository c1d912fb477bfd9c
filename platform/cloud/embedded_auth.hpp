#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "platform/cloud/cloud_auth.hpp"
#include "platform/cloud/embedded_call_gate.hpp"
#include "platform/cloud/embedded_callables.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"

namespace tamberlo {

// One client's sign-in against the embedded store's accounts. Custom tokens
// come from EmbeddedUserDirectory::mintCustomToken; provider sign-in and
// re-authentication are not available on this device and fail with
// "operation-not-allowed".
class EmbeddedAuth : public CloudAuth {
 public:
  EmbeddedAuth(EmbeddedCloudStore& store, EmbeddedCallGate& gate) : store_(store), gate_(gate) {}

  CloudUser currentUser() const override { return user_; }
  Subscription onStateChanged(std::function<void(const WatchEvent<CloudUser>&)> listener) override;
  Future<IdTokenResult> idToken(bool forceRefresh) override;
  Future<CloudUser> signInWithCustomToken(const std::string& token) override;
  Future<void> signOut() override;
  Future<CloudUser> signInWithProvider(const AuthProvider& provider) override;
  Future<CloudUser> signInWithCredential(const OAuthCredential& credential) override;
  Future<void> reauthenticateWithProvider(const AuthProvider& provider) override;
  Future<void> deleteCurrentUser() override;

  // Who a function call comes from.
  CallableCaller caller() const { return {user_.uid, claims_}; }
  // Tells every state listener of an error; they go on.
  void raiseStateError(const CloudException& error);

 private:
  struct Listener {
    std::function<void(const WatchEvent<CloudUser>&)> callback;
    std::optional<CloudUser> last{};  // the last user told
  };

  void signInAs(CloudUser user, std::string provider, CloudMap claims);
  void announce(const CloudUser& user);
  template <class T>
  Future<T> notAllowed();

  EmbeddedCloudStore& store_;
  EmbeddedCallGate& gate_;
  CloudUser user_;
  std::string signInProvider_;
  CloudMap claims_;
  std::optional<IdTokenResult> token_;
  uint64_t nextListener_ = 0;
  std::shared_ptr<std::map<uint64_t, std::shared_ptr<Listener>>> listeners_ =
      std::make_shared<std::map<uint64_t, std::shared_ptr<Listener>>>();
};

}  // namespace tamberlo

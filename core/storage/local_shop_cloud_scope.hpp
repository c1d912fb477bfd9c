#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "core/storage/account_deletion_fence_storage.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "core/storage/serial_chain.hpp"
#include "platform/state/subscription.hpp"

namespace tamberlo {

// The markers of shops kept on this device only.
inline constexpr MarkerKind kLocalShopScopeMarkers{
    .prefix = "tamberlo_local_shop_scope_v1_",
    .marker = "device_only_no_cloud_authority_v1",
    .folderName = "tamberlo-local-shop-scopes-v1",
};

// A shop registered on this device keeps its data here and has no authority
// over cloud data. This guard stands in front of every cloud call: a
// device-only shop is refused with one fixed message. Once recorded, the
// scope is permanent.
class LocalShopCloudScope {
 public:
  explicit LocalShopCloudScope(AccountDeletionFenceStorage& storage) : storage_(storage) {}

  Future<bool> isDeviceOnly(std::string storeId);
  // Fails with StateError when the shop is device-only.
  Future<void> requireCloud(std::string storeId);
  // The synchronous form, for links built on the spot: consults only the
  // shops already known in this run. Throws StateError.
  void requireKnownCloud(std::string_view storeId) const;
  // The code as given, not normalised.
  bool isKnownDeviceOnly(std::string_view code) const { return knownLocal_.contains(std::string(code)); }

  // The action, once the shop may use the cloud.
  template <class T>
  Future<T> runCloud(std::string storeId, std::function<Future<T>()> action) {
    co_await requireCloud(std::move(storeId));
    co_return co_await action();
  }

  // Opens a cloud stream only for a shop that may use the cloud, and checks
  // again before passing on each event, in order. A refusal reaches onError
  // (in place of the event); the stream is never opened for a refused shop.
  template <class E>
  Subscription watchCloud(std::string_view storeId, std::function<Subscription(std::function<void(const E&)>)> open,
                          std::function<void(const E&)> onEvent, std::function<void(std::exception_ptr)> onError);

  // Records a newly registered local shop as device-only.
  Future<void> installForNewAccount(std::string storeId);

 private:
  struct Watch {
    bool cancelled = false;
    Subscription cloud;
    SerialChain order;
  };

  AccountDeletionFenceStorage& storage_;
  std::set<std::string> knownLocal_;
};

template <class E>
Subscription LocalShopCloudScope::watchCloud(std::string_view storeId,
                                             std::function<Subscription(std::function<void(const E&)>)> open,
                                             std::function<void(const E&)> onEvent,
                                             std::function<void(std::exception_ptr)> onError) {
  auto watch = std::make_shared<Watch>();
  const std::string id(storeId);
  auto deliver = [this, id, watch, onEvent, onError](const E& event) {
    watch->order.run<void>([this, id, watch, onEvent, onError, event] {
      Promise<void> delivered;
      requireCloud(id).onComplete([watch, onEvent, onError, event, delivered](const Future<void>& check) {
        if (!watch->cancelled) check.hasError() ? onError(check.exception()) : onEvent(event);
        delivered.setValue();
      });
      return delivered.future();
    });
  };
  requireCloud(id).onComplete([watch, open, deliver, onError](const Future<void>& check) {
    if (watch->cancelled) return;
    if (check.hasError()) {
      onError(check.exception());
      return;
    }
    watch->cloud = open(deliver);
  });
  return Subscription([watch] {
    watch->cancelled = true;
    watch->cloud.cancel();
  });
}

}  // namespace tamberlo

/*
 * Answers attestation requests from a provider set by hand through setProvider(). token() fails
 * until activate() has run with a provider available.
 */
#include "platform/cloud/embedded_app_check.hpp"

namespace tamberlo {

Future<bool> EmbeddedAppCheck::activate() {
  return gate_.call<bool>([this] {
    // Copied here, so a later setProvider() changes the token at once but the active state only
    // after another activate().
    active_ = available_;
    return Future<bool>::value(active_);
  });
}

Future<std::optional<std::string>> EmbeddedAppCheck::token(bool forceRefresh) {
  using Answer = std::optional<std::string>;
  if (!active_) {
    return gate_.failLater<Answer>(
        CloudException(cloud_code::kUseBeforeActivation, "App Check has no active provider on this device"));
  }
  if (forceRefresh && gate_.faults().offline()) {
    return gate_.failLater<Answer>(CloudException(cloud_code::kFetchNetworkError, "App Check cannot refresh offline"));
  }
  return gate_.call<Answer>([this] { return Future<Answer>::value(token_); });
}

}  // namespace tamberlo

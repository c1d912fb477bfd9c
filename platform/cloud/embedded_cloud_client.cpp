/*
 * Builds one client over a shared store: the gate wraps this client's own faults, and documents,
 * sign-in, functions and app check are all handed that one gate.
 */
#include "platform/cloud/embedded_cloud_client.hpp"

namespace tamberlo {

EmbeddedCloudClient::EmbeddedCloudClient(EmbeddedCloudStore& store, EmbeddedClientOptions options)
    : gate_(store.scheduler(), faults_),
      documents_(store, gate_, usage_),
      auth_(store, gate_),
      functions_(store, gate_, auth_, HttpsFunctionClient(options.http, std::move(options.functionsBaseUrl))),
      appCheck_(gate_) {}

// Both receive the same exception, documents before sign-in.
void EmbeddedCloudClient::raiseWatchError(std::string_view code, std::string message) {
  const CloudException error(code, std::move(message));
  documents_.raiseWatchError(error);
  auth_.raiseStateError(error);
}

}  // namespace tamberlo

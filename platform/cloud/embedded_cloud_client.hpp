#pragma once

#include <string>
#include <string_view>

#include "platform/cloud/cloud_kit.hpp"
#include "platform/cloud/embedded_app_check.hpp"
#include "platform/cloud/embedded_auth.hpp"
#include "platform/cloud/embedded_call_gate.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/cloud/embedded_documents.hpp"
#include "platform/cloud/embedded_faults.hpp"
#include "platform/cloud/embedded_functions.hpp"
#include "platform/cloud/embedded_usage.hpp"
#include "platform/http/http_client.hpp"

namespace tamberlo {

struct EmbeddedClientOptions {
  // Where HTTPS functions go; without both, they fail with
  // failed-precondition.
  HttpClient* http = nullptr;
  std::string functionsBaseUrl;
};

// One client of the embedded cloud (one till, or one customer display) over
// a shared store: its own documents cache, sign-in, faults and usage counts.
// Hand kit() to the services; keep the rest for the composition root and
// tests.
class EmbeddedCloudClient {
 public:
  explicit EmbeddedCloudClient(EmbeddedCloudStore& store, EmbeddedClientOptions options = {});
  EmbeddedCloudClient(const EmbeddedCloudClient&) = delete;
  EmbeddedCloudClient& operator=(const EmbeddedCloudClient&) = delete;

  CloudKit kit() { return {documents_, auth_, functions_, appCheck_}; }

  EmbeddedDocuments& documents() { return documents_; }
  EmbeddedAuth& auth() { return auth_; }
  EmbeddedFunctions& functions() { return functions_; }
  EmbeddedAppCheck& appCheck() { return appCheck_; }
  EmbeddedFaults& faults() { return faults_; }
  const EmbeddedUsage& usage() const { return usage_; }

  // Delivers an error with `code` to every watch and authentication-state
  // listener of this client; they go on afterwards.
  void raiseWatchError(std::string_view code, std::string message = "injected watch error");

 private:
  EmbeddedFaults faults_;
  EmbeddedUsage usage_;
  EmbeddedCallGate gate_;
  EmbeddedDocuments documents_;
  EmbeddedAuth auth_;
  EmbeddedFunctions functions_;
  EmbeddedAppCheck appCheck_;
};

}  // namespace tamberlo

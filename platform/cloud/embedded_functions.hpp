#pragma once

#include "platform/cloud/cloud_functions.hpp"
#include "platform/cloud/embedded_auth.hpp"
#include "platform/cloud/embedded_call_gate.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/cloud/https_function_client.hpp"

namespace tamberlo {

// Callables served by the handlers registered on the store (a function
// without one fails with "unimplemented": only a server could perform it);
// HTTPS functions go out through the HttpClient. Both pass the call gate, so
// planned faults and offline strike them alike.
class EmbeddedFunctions : public CloudFunctions {
 public:
  EmbeddedFunctions(EmbeddedCloudStore& store, EmbeddedCallGate& gate, EmbeddedAuth& auth, HttpsFunctionClient https)
      : store_(store), gate_(gate), auth_(auth), https_(std::move(https)) {}

  Future<CloudMap> call(const std::string& name, CloudMap data) override;
  Future<HttpResponse> callHttps(const std::string& name, HttpRequest request) override;

 private:
  EmbeddedCloudStore& store_;
  EmbeddedCallGate& gate_;
  EmbeddedAuth& auth_;
  HttpsFunctionClient https_;
};

}  // namespace tamberlo

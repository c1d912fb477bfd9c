#pragma once

#include "platform/cloud/app_check.hpp"
#include "platform/cloud/cloud_auth.hpp"
#include "platform/cloud/cloud_documents.hpp"
#include "platform/cloud/cloud_functions.hpp"

namespace tamberlo {

// What services receive of the cloud; they never know which implementation
// stands behind it.
struct CloudKit {
  CloudDocuments& documents;
  CloudAuth& auth;
  CloudFunctions& functions;
  AppCheck& appCheck;
};

}  // namespace tamberlo

#pragma once

#include <string>

#include "platform/async/future.hpp"

namespace tamberlo {

// The cloud project this build talks to: settings of the deployment, never
// built into the code. The API key is a credential and is never logged.
struct CloudOptions {
  std::string apiKey;
  std::string appId;
  std::string messagingSenderId;
  std::string projectId;
  std::string authDomain;
  std::string storageBucket;
  std::string measurementId;

  // The settings without which no client can start.
  bool configured() const { return !apiKey.empty() && !appId.empty() && !messagingSenderId.empty(); }
};

// How the document database keeps data on the device.
struct CloudDocumentSettings {
  bool persistenceEnabled = true;
  bool unlimitedCache = true;
};

// The process's cloud client as start-up sees it: started once, then
// present for the life of the process.
class CloudApp {
 public:
  virtual ~CloudApp() = default;

  virtual bool exists() const = 0;
  virtual Future<void> initialize(const CloudOptions& options) = 0;
  virtual void configureDocuments(const CloudDocumentSettings& settings) = 0;
};

}  // namespace tamberlo

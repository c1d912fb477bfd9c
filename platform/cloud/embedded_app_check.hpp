#pragma once

#include <optional>
#include <string>

#include "platform/cloud/app_check.hpp"
#include "platform/cloud/embedded_call_gate.hpp"

namespace tamberlo {

// App Check of one embedded client. By default no attestation provider can
// be activated, as on this platform; a test may provide one.
class EmbeddedAppCheck : public AppCheck {
 public:
  explicit EmbeddedAppCheck(EmbeddedCallGate& gate) : gate_(gate) {}

  // Whether activate() finds a provider, and the token it then gives.
  void setProvider(bool available, std::optional<std::string> token) {
    available_ = available;
    token_ = std::move(token);
  }

  Future<bool> activate() override;
  Future<std::optional<std::string>> token(bool forceRefresh) override;

 private:
  EmbeddedCallGate& gate_;
  bool available_ = false;
  bool active_ = false;
  std::optional<std::string> token_;
};

}  // namespace tamberlo

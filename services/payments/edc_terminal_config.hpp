#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/payments/edc_provider.hpp"

namespace tamberlo {

// One provider's terminal settings for a shop.
struct EdcTerminalConfig {
  struct Patch {
    std::optional<EdcProvider> provider;
    std::optional<EdcLinkType> linkType;
    std::optional<std::string> merchantId;
    std::optional<std::string> terminalId;
    std::optional<std::string> deviceAddress;
    std::optional<int> timeoutSeconds;
    std::optional<bool> enabled;
    std::optional<bool> demoMode;
  };

  EdcProvider provider = EdcProvider::scb;
  EdcLinkType linkType = EdcLinkType::usb;
  std::string merchantId;
  std::string terminalId;
  std::string deviceAddress;
  int timeoutSeconds = 120;
  bool enabled = false;
  bool demoMode = false;

  // Cloud pairing for Beam Bolt+, USB for the banks; nothing else set.
  static EdcTerminalConfig defaults(EdcProvider provider);
  // A value of the wrong kind throws JsonTypeError.
  static EdcTerminalConfig fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;
  EdcTerminalConfig copyWith(const Patch& patch) const;
  // The till offers its channel: a terminal in test mode closes no real bill.
  bool channelOn() const { return enabled && !demoMode; }

  bool operator==(const EdcTerminalConfig&) const = default;
};

}  // namespace tamberlo

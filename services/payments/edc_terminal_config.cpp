/*
 * Builds card-terminal settings from a provider's defaults or from stored JSON, writes them back
 * under the same keys, and derives changed copies. Reading settles the provider first, because a
 * missing link type is chosen from it. No function here alters an existing config; the result is a
 * new value.
 */
#include "services/payments/edc_terminal_config.hpp"

#include "domain/models/common/json_read.hpp"
#include "domain/models/common/patch.hpp"

namespace tamberlo {
namespace {

EdcLinkType defaultLink(EdcProvider provider) {
  return provider == EdcProvider::beamBolt ? EdcLinkType::cloudPairing : EdcLinkType::usb;
}

}  // namespace

EdcTerminalConfig EdcTerminalConfig::defaults(EdcProvider provider) {
  EdcTerminalConfig config;
  config.provider = provider;
  config.linkType = defaultLink(provider);
  return config;
}

EdcTerminalConfig EdcTerminalConfig::fromJson(const nlohmann::ordered_json& json) {
  if (!json.is_object()) throw JsonTypeError("card-terminal settings are not an object");
  EdcTerminalConfig config;
  const auto providerName = json::optString(json, "provider");
  // A missing name and an unknown one both end as scb, so an unfamiliar provider name does not
  // stop the load.
  config.provider = providerName ? edcProviderFromName(*providerName).value_or(EdcProvider::scb) : EdcProvider::scb;
  const auto linkName = json::optString(json, "linkType");
  // Absent and unknown differ here: without linkType, beamBolt gets cloudPairing, but an unknown
  // name gives usb even for beamBolt.
  config.linkType = linkName ? edcLinkTypeFromName(*linkName).value_or(EdcLinkType::usb) : defaultLink(config.provider);
  config.merchantId = json::readString(json, "merchantId");
  config.terminalId = json::readString(json, "terminalId");
  config.deviceAddress = json::readString(json, "deviceAddress");
  config.timeoutSeconds = static_cast<int>(json::readInt(json, "timeoutSeconds", 120));
  config.enabled = json::readBool(json, "enabled");
  config.demoMode = json::readBool(json, "demoMode");
  return config;
}

nlohmann::ordered_json EdcTerminalConfig::toJson() const {
  nlohmann::ordered_json out;
  out["provider"] = toName(provider);
  out["linkType"] = toName(linkType);
  out["merchantId"] = merchantId;
  out["terminalId"] = terminalId;
  out["deviceAddress"] = deviceAddress;
  out["timeoutSeconds"] = timeoutSeconds;
  out["enabled"] = enabled;
  out["demoMode"] = demoMode;
  return out;
}

EdcTerminalConfig EdcTerminalConfig::copyWith(const Patch& patch) const {
  EdcTerminalConfig next = *this;
  // A patch with a provider alone does not run defaultLink again, so the caller sets linkType too
  // when the new provider needs another link.
  applyPatch(next.provider, patch.provider);
  applyPatch(next.linkType, patch.linkType);
  applyPatch(next.merchantId, patch.merchantId);
  applyPatch(next.terminalId, patch.terminalId);
  applyPatch(next.deviceAddress, patch.deviceAddress);
  applyPatch(next.timeoutSeconds, patch.timeoutSeconds);
  applyPatch(next.enabled, patch.enabled);
  applyPatch(next.demoMode, patch.demoMode);
  return next;
}

}  // namespace tamberlo

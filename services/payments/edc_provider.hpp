#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tamberlo {

// Who runs a card payment: three bank terminals and Beam Bolt+.
enum class EdcProvider { scb, kbank, krungthai, beamBolt };
// How a terminal is reached; shown and edited by the settings screens only.
enum class EdcLinkType { usb, bluetooth, network, appIntent, cloudPairing };
enum class EdcChargeStatus { approved, declined, cancelled, timeout, error };

// Every provider in declaration order.
inline constexpr std::array kEdcProviders = {EdcProvider::scb, EdcProvider::kbank, EdcProvider::krungthai,
                                             EdcProvider::beamBolt};

const char* toName(EdcProvider provider);
const char* toName(EdcLinkType type);
const char* toName(EdcChargeStatus status);

// By member name; "beam" and "bolt" (names of former versions) also mean
// Beam Bolt+.
std::optional<EdcProvider> edcProviderFromName(std::string_view name);
std::optional<EdcLinkType> edcLinkTypeFromName(std::string_view name);
std::optional<EdcChargeStatus> edcChargeStatusFromName(std::string_view name);

// The name used inside the cashier's messages, e.g. "SCB EDC".
std::string edcLabel(EdcProvider provider);
// The id of the payment channel that offers the terminal at the till.
std::string edcChannelId(EdcProvider provider);

}  // namespace tamberlo

/*
 * Translates the provider, link type and charge status enums to and from text through one table
 * each, so both directions stay in step. An unknown name gives nullopt, and a value without a row
 * gives an empty string. Labels and channel ids are separate from these names.
 */
#include "services/payments/edc_provider.hpp"

#include <utility>

namespace tamberlo {
namespace {

// The match is exact and case-sensitive, and N comes from the array, so a new row needs no other
// change.
template <class E, size_t N>
std::optional<E> byName(std::string_view name, const std::pair<E, const char*> (&table)[N]) {
  for (const auto& [value, text] : table) {
    if (name == text) return value;
  }
  return std::nullopt;
}

template <class E, size_t N>
const char* nameOf(E value, const std::pair<E, const char*> (&table)[N]) {
  for (const auto& [v, text] : table) {
    if (v == value) return text;
  }
  return "";
}

// EdcSettingsStore uses these names as keys of the stored settings; after a rename, entries saved
// under the old key would no longer be found.
constexpr std::pair<EdcProvider, const char*> kProviderNames[] = {
    {EdcProvider::scb, "scb"},
    {EdcProvider::kbank, "kbank"},
    {EdcProvider::krungthai, "krungthai"},
    {EdcProvider::beamBolt, "beamBolt"},
};

constexpr std::pair<EdcLinkType, const char*> kLinkNames[] = {
    {EdcLinkType::usb, "usb"},
    {EdcLinkType::bluetooth, "bluetooth"},
    {EdcLinkType::network, "network"},
    {EdcLinkType::appIntent, "appIntent"},
    {EdcLinkType::cloudPairing, "cloudPairing"},
};

constexpr std::pair<EdcChargeStatus, const char*> kStatusNames[] = {
    {EdcChargeStatus::approved, "approved"},   {EdcChargeStatus::declined, "declined"},
    {EdcChargeStatus::cancelled, "cancelled"}, {EdcChargeStatus::timeout, "timeout"},
    {EdcChargeStatus::error, "error"},
};

}  // namespace

const char* toName(EdcProvider provider) { return nameOf(provider, kProviderNames); }
const char* toName(EdcLinkType type) { return nameOf(type, kLinkNames); }
const char* toName(EdcChargeStatus status) { return nameOf(status, kStatusNames); }

// The aliases work one way: "beam" reads as beamBolt, which toName writes back as "beamBolt".
std::optional<EdcProvider> edcProviderFromName(std::string_view name) {
  if (name == "beam" || name == "bolt") return EdcProvider::beamBolt;
  return byName(name, kProviderNames);
}

std::optional<EdcLinkType> edcLinkTypeFromName(std::string_view name) { return byName(name, kLinkNames); }

std::optional<EdcChargeStatus> edcChargeStatusFromName(std::string_view name) { return byName(name, kStatusNames); }

std::string edcLabel(EdcProvider provider) {
  switch (provider) {
    case EdcProvider::scb:
      return "SCB EDC";
    case EdcProvider::kbank:
      return "KBank EDC";
    case EdcProvider::krungthai:
      return "กรุงไทย EDC";
    case EdcProvider::beamBolt:
      return "Beam Bolt+";
  }
  return "";
}

std::string edcChannelId(EdcProvider provider) {
  // The general rule below turns scb into "edc_scb" but would give "edc_beamBolt" here, so this id
  // is spelled out.
  if (provider == EdcProvider::beamBolt) return "edc_beam_bolt";
  return std::string("edc_") + toName(provider);
}

}  // namespace tamberlo

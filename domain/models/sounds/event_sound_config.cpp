/*
 * Reads, writes and copies the sound choice of one till event, a switch and a clip id. Defaults
 * come from the event table through defaultFor, or from the clip id the caller passes to fromJson.
 */
#include "domain/models/sounds/event_sound_config.hpp"

#include "domain/models/common/record_hash.hpp"
#include "domain/models/common/record_json.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {

EventSoundConfig EventSoundConfig::defaultFor(PosSoundEvent event) {
  return EventSoundConfig{true, defaultClipId(event)};
}

EventSoundConfig EventSoundConfig::fromJson(const nlohmann::ordered_json& j, std::string_view defaultClipId) {
  if (j.is_null()) return EventSoundConfig{true, std::string(defaultClipId)};
  const std::string clipId = trimWhitespace(json::readString(j, "clipId"));
  // The id was trimmed first, so "  " counts as empty and " fx3 " becomes "fx3".
  return EventSoundConfig{json::readBool(j, "enabled", true), clipId.empty() ? std::string(defaultClipId) : clipId};
}

nlohmann::ordered_json EventSoundConfig::toJson() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["enabled"] = enabled;
  out["clipId"] = clipId;
  return out;
}

EventSoundConfig EventSoundConfig::copyWith(const Patch& p) const {
  // A blank clip id in the patch is kept as it is; clip() then falls back to "fx1".
  return EventSoundConfig{p.enabled.value_or(enabled), p.clipId.value_or(clipId)};
}

std::size_t EventSoundConfig::hash() const { return hashOf(enabled, clipId); }

}  // namespace tamberlo

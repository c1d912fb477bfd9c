#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "domain/models/sounds/pos_sound_clip.hpp"
#include "domain/models/sounds/pos_sound_event.hpp"

namespace tamberlo {

// The sound of one till event.
struct EventSoundConfig {
  struct Patch {
    std::optional<bool> enabled;
    std::optional<std::string> clipId;
  };

  bool enabled = true;
  std::string clipId;

  // Enabled, with the event's default clip.
  static EventSoundConfig defaultFor(PosSoundEvent event);
  // Null gives the default; a blank clip id gives the default clip. The id
  // is not checked against the clip table.
  static EventSoundConfig fromJson(const nlohmann::ordered_json& json, std::string_view defaultClipId);
  nlohmann::ordered_json toJson() const;
  EventSoundConfig copyWith(const Patch& patch) const;
  // The built-in clip of this id, or "fx1".
  const PosSoundClip& clip() const { return PosSoundClip::byId(clipId); }

  bool operator==(const EventSoundConfig&) const = default;
  std::size_t hash() const;
};

}  // namespace tamberlo

#pragma once

#include <functional>

#include "domain/models/sounds/shop_sound_settings.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/storage/preferences.hpp"

namespace tamberlo {

// The device's sound settings: every sound on at full volume until the
// stored ones are read.
class SoundSettingsController {
 public:
  SoundSettingsController(Preferences& preferences, Logger& logger) : preferences_(preferences), logger_(logger) {}

  const ShopSoundSettings& value() const { return state_.value(); }
  Subscription listen(std::function<void(const ShopSoundSettings&)> listener) {
    return state_.listen(std::move(listener));
  }

  // Reads the stored settings; a stored volume of 0.01 or less with sounds
  // on reads as full volume. Unreadable text leaves the state as it was.
  void hydrate();
  // The new settings hold at once; answers whether they were also stored
  // (a failed write is logged and reverts at the next start).
  bool save(const ShopSoundSettings& settings);

 private:
  Preferences& preferences_;
  Logger& logger_;
  StateHolder<ShopSoundSettings> state_;
};

}  // namespace tamberlo

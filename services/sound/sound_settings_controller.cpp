#include "services/sound/sound_settings_controller.hpp"

#include "core/pref_keys.hpp"

namespace tamberlo {
namespace {

// At or below this a stored volume was never meant as silence.
constexpr double kNearlySilent = 0.01;

}  // namespace

void SoundSettingsController::hydrate() {
  try {
    const auto text = preferences_.getString(pref_keys::kPosSoundSettings);
    if (text && !text->empty()) {
      const auto json = nlohmann::ordered_json::parse(*text);
      if (json.is_object()) state_.set(ShopSoundSettings::fromJson(json));
    }
    const ShopSoundSettings& settings = state_.value();
    if (settings.enabled && settings.volume <= kNearlySilent) state_.set(settings.copyWith({.volume = 1.0}));
  } catch (const std::exception& e) {
    logger_.debug(std::string("sound settings hydrate failed: ") + e.what());
  }
}

bool SoundSettingsController::save(const ShopSoundSettings& settings) {
  state_.set(settings);
  try {
    // The device's own settings, not a shop's rows: the deletion fence has
    // nothing to guard here.
    if (!preferences_.setString(pref_keys::kPosSoundSettings, settings.toJson().dump())) {
      logger_.debug("sound settings save failed: the preferences store refused the write");
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    logger_.debug(std::string("sound settings save failed: ") + e.what());
    return false;
  }
}

}  // namespace tamberlo

#pragma once

#include "services/sound/clip_player.hpp"
#include "services/sound/speech_engine.hpp"

namespace tamberlo {

// How this device plays clips and speaks; an empty factory means it cannot.
struct SoundDevices {
  ClipPlayerFactory makePlayer;
  SpeechEngineFactory makeEngine;
};

}  // namespace tamberlo

#pragma once

#include "services/sound/speech_engine.hpp"

namespace tamberlo {

// Engines on Qt TextToSpeech (speech-dispatcher on Linux). Making one fails
// when no text-to-speech plugin is installed.
SpeechEngineFactory qtSpeechEngineFactory();

}  // namespace tamberlo

#pragma once

#include <string>

#include "services/sound/clip_player.hpp"

namespace tamberlo {

// Players on Qt Multimedia's QSoundEffect, reading clips under the assets
// folder. Without an audio device a clip plays silently and never ends.
ClipPlayerFactory qtClipPlayerFactory(std::string assetsFolder);

}  // namespace tamberlo

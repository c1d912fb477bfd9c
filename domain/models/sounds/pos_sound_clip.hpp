#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamberlo {

// One built-in sound clip: "assets/sounds/<id>.wav".
struct PosSoundClip {
  std::string id;
  // Shown in the sound settings.
  std::string label;
  std::string asset;

  // The 41 built-in clips in the order the settings offer them.
  static const std::vector<PosSoundClip>& all();
  // The clip of that id; any other id gives "fx1".
  static const PosSoundClip& byId(std::string_view id);
};

}  // namespace tamberlo

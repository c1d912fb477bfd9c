#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/async/future.hpp"

namespace tamberlo {

// Plays one sound clip at a time; a clip stops at its end and stays loaded.
// Every call may fail.
class ClipPlayer {
 public:
  virtual ~ClipPlayer() = default;

  virtual Future<void> stop() = 0;
  virtual Future<void> setVolume(double volume) = 0;
  // `asset` is relative to the assets folder ("sounds/fx1.wav").
  virtual Future<void> play(const std::string& asset, double volume) = 0;
  // Finishes when a clip started before this call plays to its end; a
  // stopped clip does not count.
  virtual Future<void> nextCompletion() = 0;
};

// Creates a player; throws when the platform cannot play clips.
using ClipPlayerFactory = std::function<std::shared_ptr<ClipPlayer>()>;

}  // namespace tamberlo

#pragma once

#include <string>

namespace tamberlo {

// Values built into the program that several parts share. They live in one
// record, so no code carries them as literals of its own.
struct BuildSettings {
  // The demo shop's fixed owner PIN, also shown to users in its notices.
  std::string demoOwnerPin = "7052";
  // The PIN given to a new shop owner when none is chosen.
  std::string defaultOwnerPin = "1234";
  // Shop code of the partner shop whose catalogue comes from a central seed.
  std::string partnerShopCode = "0898765432";
};

// The settings of this build.
const BuildSettings& buildSettings();

}  // namespace tamberlo

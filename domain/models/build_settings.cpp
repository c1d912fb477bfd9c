/*
 * Builds one read-only settings record on the first call and returns the same one afterwards.
 */
#include "domain/models/build_settings.hpp"

namespace tamberlo {

const BuildSettings& buildSettings() {
  static const BuildSettings settings;
  return settings;
}

}  // namespace tamberlo

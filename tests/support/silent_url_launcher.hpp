#pragma once

#include <string>

#include "ui/system/url_launcher.hpp"

namespace tamberlo::testing {

// Opens nothing and answers at once: for tests that need a launcher but no
// browser.
class SilentUrlLauncher : public UrlLauncher {
 public:
  Future<void> openUrl(const std::string&) override { return Future<void>::done(); }
};

}  // namespace tamberlo::testing

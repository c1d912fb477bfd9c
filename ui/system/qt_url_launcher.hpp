#pragma once

#include "ui/system/url_launcher.hpp"

namespace tamberlo {

// The system's URL launcher. Only https, http, mailto and tel addresses are
// accepted (InvalidArgumentError "Unsupported external URL"); a launcher that
// cannot open one fails with StateError "Unable to open external browser".
class QtUrlLauncher : public UrlLauncher {
 public:
  Future<void> openUrl(const std::string& text) override;
};

}  // namespace tamberlo

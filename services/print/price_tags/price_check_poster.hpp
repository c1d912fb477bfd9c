#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/async/future.hpp"

namespace tamberlo {

// The sales-floor poster of a shop's public price check: one A5 page with
// the shop name, a QR code of the link and how to use it.
class PriceCheckPoster {
 public:
  using Bytes = std::vector<std::uint8_t>;

  static constexpr const char* kShareFileName = "qr-price-check.pdf";

  // Built on a worker from copies; the bytes come back on the loop. Fails
  // only with the fonts' or the writer's error.
  static Future<Bytes> build(Scheduler& scheduler, std::string shopName, std::string url);
  // The same on the calling thread.
  static Bytes render(const std::string& shopName, const std::string& url);
};

}  // namespace tamberlo

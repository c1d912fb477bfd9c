#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/members/member.hpp"
#include "platform/async/future.hpp"

namespace tamberlo {

// The member card as a picture: shop, masked name, phone, the QR of the
// member's portal link and the barcode of the member code. 856 dots wide
// (or more) gives the card; 576 or less the compact form for slip paper.
class MemberCardImage {
 public:
  using Bytes = std::vector<std::uint8_t>;
  using LinkSource = std::function<Future<std::string>(const Member&)>;

  struct Options {
    double fontScale = 1.0;  // compact form only, held to 0.85–1.0
    std::optional<Bytes> logoBytes;
    int widthDots = 856;
  };

  // The PNG bytes. Fails with StateError for a phone that gives no member
  // code (before the link is asked for), and with the link source's errors.
  static Future<Bytes> build(Member member, LinkSource link, std::string shopName, Options options);
};

}  // namespace tamberlo

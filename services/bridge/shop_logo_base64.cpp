/*
 * Encodes a shop's logo as Base64 and keeps the last result under a mutex, so a call with
 * unchanged bytes costs one comparison.
 */
#include "services/bridge/shop_logo_base64.hpp"

#include <mutex>

#include "platform/codec/base64.hpp"

namespace tamberlo {
namespace {

// Comparing the bytes costs far less than encoding them again.
struct LastLogo {
  std::mutex mutex;
  ShopSettings::Bytes bytes;
  ImmutableText base64;
};

LastLogo& lastLogo() {
  static LastLogo last;
  return last;
}

}  // namespace

ImmutableText shopLogoBase64(const ShopSettings& shop) {
  if (!shop.logoBytes || shop.logoBytes->empty()) return {};
  LastLogo& last = lastLogo();
  const std::lock_guard lock(last.mutex);
  if (last.bytes != *shop.logoBytes) {
    last.base64 = base64Encode(*shop.logoBytes);
    // Stored after the text, so an encode that throws leaves the old bytes and text paired.
    last.bytes = *shop.logoBytes;
  }
  return last.base64;
}

}  // namespace tamberlo

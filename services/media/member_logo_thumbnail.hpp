#pragma once

#include <optional>

#include "platform/codec/bytes.hpp"

namespace tamberlo {

// The member logo of the public sign-up page: the shop's logo as PNG, its
// longer side at most 160 pixels (smaller pictures keep their size).
// Nullopt for no bytes or a picture that does not decode. Never fails.
std::optional<Bytes> memberLogoThumbnail(const std::optional<Bytes>& logo);

inline constexpr int kMemberLogoSide = 160;

}  // namespace tamberlo

#pragma once

#include <optional>
#include <string>

namespace tamberlo {

struct MemberCardContent {
  // Each word keeps its first characters (user-perceived: a Thai consonant
  // with its marks is one), one fewer than it has but at least one, at most
  // three for the first word and two for the others, then "***":
  // "Somchai Jaidee" is "Som*** Ja***". A blank name is "สมาชิก".
  static std::string maskedName(const std::optional<std::string>& name);
};

}  // namespace tamberlo

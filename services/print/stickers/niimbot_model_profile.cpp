/*
 * Recognises a label printer by its device name and holds the sizes that go with the model.
 * forName() strips the brand and looks the rest up in the fixed table of all(); the profile found
 * can then check a label size or describe itself.
 */
#include "services/print/stickers/niimbot_model_profile.hpp"

#include <cmath>

#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

bool isNameSeparator(char c) { return c == ' ' || c == '_' || c == '-'; }

std::string wholeMm(double mm) { return std::to_string(static_cast<long long>(mm)); }

}  // namespace

const std::vector<NiimbotModelProfile>& NiimbotModelProfile::all() {
  // Each row is model, label width, head width. A label may be wider than the head, as with 50
  // against 48 mm.
  static const std::vector<NiimbotModelProfile> profiles = {
      {"B21S", 50, 48}, {"B21", 50, 48}, {"B1", 50, 48}, {"B3S", 72, 72}};
  return profiles;
}

std::optional<NiimbotModelProfile> NiimbotModelProfile::forName(std::string_view name) {
  std::string rest = asciiUpperCase(trimWhitespace(name));
  constexpr std::string_view kBrand = "NIIMBOT";
  if (rest.rfind(kBrand, 0) == 0) {
    size_t at = kBrand.size();
    while (at < rest.size() && isNameSeparator(rest[at])) ++at;
    rest.erase(0, at);
  }
  // Searched anywhere in the remaining name, so "B21_PRO" is refused before it could match B21.
  for (const char* variant : {"PRO", "PLUS", "MAX", "ULTRA"}) {
    if (rest.find(variant) != std::string::npos) return std::nullopt;
  }
  for (const NiimbotModelProfile& profile : all()) {
    if (rest.rfind(profile.model, 0) != 0) continue;
    // The model must end the name or be followed by a separator: "B21S" starts with B21, but the S
    // after it rules that row out.
    if (rest.size() == profile.model.size() || isNameSeparator(rest[profile.model.size()])) return profile;
  }
  return std::nullopt;
}

void NiimbotModelProfile::validateSize(double widthMm, double heightMm) const {
  // The finite test matters for the height, which has no upper limit and would otherwise accept
  // infinity.
  if (std::isfinite(widthMm) && std::isfinite(heightMm) && widthMm >= kMinLabelWidthMm && widthMm <= labelWidthMm &&
      heightMm > 0) {
    return;
  }
  throw StateError(model + " ใช้ขนาดป้ายในแอปกว้าง " + std::to_string(kMinLabelWidthMm) + "–" + wholeMm(labelWidthMm) +
                   " มม. กรุณาตั้งขนาดให้ตรงกับม้วน");
}

std::string NiimbotModelProfile::description() const {
  return "NIIMBOT " + model + " · ป้ายในแอป " + std::to_string(kMinLabelWidthMm) + "–" + wholeMm(labelWidthMm) +
         " มม. · หัวพิมพ์ " + wholeMm(headWidthMm) + " มม. · " + std::to_string(kDpi) + " DPI";
}

}  // namespace tamberlo

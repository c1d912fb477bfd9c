#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamberlo {

// What the app knows of one NIIMBOT model: the widest label it lays out and
// the print-head width, in millimetres. Every model prints at 203 DPI and
// takes labels from 20 mm wide.
struct NiimbotModelProfile {
  std::string model;
  double labelWidthMm = 0;
  double headWidthMm = 0;

  // B21S, B21, B1, B3S: the order names are matched in.
  static const std::vector<NiimbotModelProfile>& all();
  // The model a device name stands for: "NIIMBOT B21S-1234" is B21S, while
  // B21SX, B18 and any PRO, PLUS, MAX or ULTRA have none.
  static std::optional<NiimbotModelProfile> forName(std::string_view name);

  // StateError naming the model and its width range unless the size fits.
  void validateSize(double widthMm, double heightMm) const;
  std::string description() const;

  static constexpr int kMinLabelWidthMm = 20;
  static constexpr int kDpi = 203;
};

}  // namespace tamberlo

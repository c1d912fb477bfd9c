#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The QR picture behind PromptPayQr::toPng: the symbol is laid out on a
// fixed canvas and scaled once, so every size costs the same.
namespace tamberlo::qr_png {

constexpr int kCanvasSize = 640;
constexpr int kMinSize = 32;

// PNG of a size × size QR of the text (level L, smallest version) with a
// white quiet zone; a text no version holds gives the blank canvas.
// Expects size >= kMinSize.
std::vector<std::uint8_t> render(std::string_view text, int size);

}  // namespace tamberlo::qr_png

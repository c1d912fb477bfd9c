#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tamberlo {

// A Code 128 barcode as a PNG of width × height pixels: bars from 2 pixels
// below the top to 2 above the bottom, white side margins, no text. A blank
// text gives a white 8 × 8 picture. Throws InvalidArgumentError for data
// the symbology cannot carry.
std::vector<std::uint8_t> code128ToPng(std::string_view data, int height, int sideMargin, int width);

}  // namespace tamberlo

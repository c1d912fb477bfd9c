#pragma once
// A label's one-bit raster as a shop's scanner meets the printed label,
// and what the readers make of it.

#include <QImage>
#include <string>
#include <vector>

#include "services/print/stickers/sticker_raster.hpp"
#include "tests/support/qr_reader.hpp"
#include "tests/support/zxing_reader.hpp"

namespace tamberlo::testing {

// Ink black, paper white, inside a paper border for the quiet zones the
// label's stock gives a scanner.
inline QImage scannableLabel(const StickerRaster& raster) {
  constexpr int border = 40;
  QImage image(raster.width() + 2 * border, raster.height() + 2 * border, QImage::Format_Grayscale8);
  image.fill(255);
  for (int y = 0; y < raster.height(); ++y) {
    uchar* row = image.scanLine(y + border) + border;
    for (int x = 0; x < raster.width(); ++x) {
      if (raster.ink(x, y)) row[x] = 0;
    }
  }
  return image;
}

// What a reader made of a tag.
enum class TagRead { readable, wrong, unreadable };

inline TagRead tagRead(const std::vector<ReadBarcode>& found, const ReadBarcode& expected) {
  if (found.empty()) return TagRead::unreadable;
  return found == std::vector<ReadBarcode>{expected} ? TagRead::readable : TagRead::wrong;
}

inline const char* tagReadName(TagRead read) {
  switch (read) {
    case TagRead::readable:
      return "readable";
    case TagRead::wrong:
      return "wrong";
    case TagRead::unreadable:
      return "unreadable";
  }
  return "";
}

}  // namespace tamberlo::testing

#pragma once

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

namespace tamberlo::testing {

// PNG bytes as a picture; a null image when they do not decode.
QImage decodePng(const std::vector<std::uint8_t>& png);
// The texts of every QR symbol a real reader (zbar) finds in the picture.
// Small pictures are enlarged by a whole factor first, which keeps every
// pixel as it is.
std::vector<std::string> readQrCodes(const QImage& image);
struct ReadBarcode {
  // zbar's name: "EAN-13", "EAN-8" or "CODE-128".
  std::string symbology;
  std::string text;
  bool operator==(const ReadBarcode&) const = default;
};
// Every EAN-13, EAN-8 and Code 128 symbol zbar finds in the picture, laid
// on white (as a label on its stock) with a white border for quiet zones.
std::vector<ReadBarcode> readBarcodes(const QImage& image);

// The box of every pixel whose red component is below 128; empty when none.
QRect darkPixelBox(const QImage& image);

}  // namespace tamberlo::testing

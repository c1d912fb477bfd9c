#pragma once

#include <QImage>
#include <vector>

#include "tests/support/qr_reader.hpp"

namespace tamberlo::testing {

// Every EAN-13, EAN-8 and Code 128 symbol ZXing finds in the picture, bars
// upright or turned a quarter, under zbar's names: a second reader beside
// zbar's.
std::vector<ReadBarcode> readBarcodesWithZxing(const QImage& image);

}  // namespace tamberlo::testing

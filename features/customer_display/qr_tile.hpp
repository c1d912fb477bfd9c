#pragma once

#include "platform/codec/bytes.hpp"

class QLabel;

namespace tamberlo {

// A QR picture at 168 × 168 px, unsmoothed, on a white tile with 8 px of
// white around it and 10 px corners.
QLabel* makeQrTile();
// False, and the tile unchanged, when the bytes do not decode.
bool setQrTilePicture(QLabel* tile, const Bytes& encoded);

}  // namespace tamberlo

#pragma once

#include <QImage>

namespace tamberlo {

// A Gaussian-like blur (three box passes) of an image.
QImage blurredBackdrop(const QImage& source, double sigma);

}  // namespace tamberlo

/*
 * Encodes the text as a QR symbol, paints its modules on a fixed canvas, then finds the dark area
 * and scales that to the wanted size inside a white margin. Measuring the painted pixels, not the
 * module count, trims whatever white surrounds the symbol. A failed encode passes through as a
 * null code and a blank canvas, which render recognises by its empty box.
 */
#include "services/media/qr_png.hpp"

#include <qrencode.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace tamberlo::qr_png {
namespace {

struct QrCodeDeleter {
  void operator()(QRcode* code) const { QRcode_free(code); }
};
using QrCodePtr = std::unique_ptr<QRcode, QrCodeDeleter>;

QrCodePtr encode(std::string_view text) {
  // A string_view need not end in NUL, which c_str below guarantees.
  const std::string data(text);
  // encodeString stops at a NUL; such a text goes whole in byte mode.
  if (data.find('\0') != std::string::npos) {
    return QrCodePtr(QRcode_encodeData(static_cast<int>(data.size()),
                                       reinterpret_cast<const unsigned char*>(data.data()), 0, QR_ECLEVEL_L));
  }
  // Version 0 lets the library pick the smallest that fits; the last argument keeps upper and
  // lower case distinct.
  return QrCodePtr(QRcode_encodeString(data.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1));
}

void fillRect(QImage& image, int left, int top, int right, int bottom) {
  for (int y = top; y < bottom; ++y) std::fill(image.scanLine(y) + left, image.scanLine(y) + right, 0);
}

// Each dark module's left and top edges rounded down, right and bottom up.
QImage layOut(const QRcode* code) {
  QImage canvas(kCanvasSize, kCanvasSize, QImage::Format_Grayscale8);
  canvas.fill(255);
  if (!code) return canvas;
  const int width = code->width;
  // With 21 modules, module 0 covers pixels 0 to 30 and module 1 starts at 30. The shared pixel
  // means rounding leaves no white seam between dark neighbours.
  const auto floorEdge = [&](int k) { return std::clamp(k * kCanvasSize / width, 0, kCanvasSize - 1); };
  const auto ceilEdge = [&](int k) { return std::clamp((k * kCanvasSize + width - 1) / width, 1, kCanvasSize); };
  for (int row = 0; row < width; ++row) {
    for (int column = 0; column < width; ++column) {
      // The lowest bit of a libqrencode module is its colour, 1 for dark; the other bits tell its
      // role in the symbol.
      if (!(code->data[row * width + column] & 1)) continue;
      fillRect(canvas, floorEdge(column), floorEdge(row), ceilEdge(column + 1), ceilEdge(row + 1));
    }
  }
  return canvas;
}

// The box of every pixel darker than 128; empty when there is none.
QRect darkBox(const QImage& canvas) {
  // The start values lie outside the canvas, so the first dark pixel replaces all four, and an
  // untouched `right` of -1 marks a blank canvas.
  int left = canvas.width(), top = canvas.height(), right = -1, bottom = -1;
  for (int y = 0; y < canvas.height(); ++y) {
    const uchar* line = canvas.constScanLine(y);
    for (int x = 0; x < canvas.width(); ++x) {
      if (line[x] >= 128) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return right < left ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage fitWithQuietZone(const QImage& canvas, const QRect& box, int size) {
  // A size of 200 gives a margin of 12 and an inner side of 176; at 500 the margin is held to 24
  // and the inner side is 452.
  const int margin = std::clamp(static_cast<int>(std::lround(size * 0.06)), 4, 24);
  const int inner = std::clamp(size - 2 * margin, kMinSize, size);
  // Nearest-pixel scaling adds no grey at module edges.
  const QImage symbol = canvas.copy(box).scaled(inner, inner, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  QImage out(size, size, QImage::Format_Grayscale8);
  out.fill(255);
  for (int y = 0; y < inner && margin + y < size; ++y) {
    const int count = std::min(inner, size - margin);
    // Copied row by row because QImage may pad the end of each scan line.
    std::copy_n(symbol.constScanLine(y), count, out.scanLine(margin + y) + margin);
  }
  return out;
}

std::vector<std::uint8_t> toPngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {bytes.begin(), bytes.end()};
}

}  // namespace

std::vector<std::uint8_t> render(std::string_view text, int size) {
  const QrCodePtr code = encode(text);
  const QImage canvas = layOut(code.get());
  const QRect box = darkBox(canvas);
  // The blank picture keeps the canvas size, whatever `size` asks for.
  if (box.width() <= 0 || box.height() <= 0) return toPngBytes(canvas);
  return toPngBytes(fitWithQuietZone(canvas, box, size));
}

}  // namespace tamberlo::qr_png

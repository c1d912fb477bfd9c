/*
 * Each public step starts from encoded bytes, decodes them upright through decodeUpright and
 * returns encoded bytes, so steps can be chained without passing a QImage between threads.
 * compress seeks the byte budget first by lowering the JPEG quality, then by shrinking the
 * picture. crop cuts at full resolution and hands the cut to compress. Failures to decode surface
 * as StateError, which the codec takes as its cue for a second attempt.
 */
#include "services/media/product_image_pipeline.hpp"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/shell_errors.hpp"

namespace tamberlo::product_image_pipeline {
namespace {

// Tried from best to worst, so the first quality that fits the budget is the one kept.
constexpr int kQualityLadder[] = {78, 70, 62, 52};
constexpr int kShrinkQuality = 70;
constexpr double kShrinkFactor = 0.8;

QByteArray toQBytes(const ImageBytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

ImageBytes fromQBytes(const QByteArray& bytes) {
  return ImageBytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                    reinterpret_cast<const std::uint8_t*>(bytes.constData()) + bytes.size());
}

// Decodes and applies the EXIF orientation, so the picture is upright.
QImage decodeUpright(const ImageBytes& bytes) {
  QByteArray data = toQBytes(bytes);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  QImage image = reader.read();
  if (image.isNull()) throw StateError(kUnreadable);
  return image;
}

// Longer side down to `limit`, the other in proportion, averaging pixels.
QImage boundLongerSide(const QImage& image, int limit) {
  const int w = image.width();
  const int h = image.height();
  if (std::max(w, h) <= limit) return image;
  // 4000 by 3000 with a limit of 720 gives 720 by 540. For 5000 by 2 the height rounds to 0, so it
  // is raised to 1 to keep the picture from becoming empty.
  QSize target = w >= h ? QSize(limit, std::max(1, static_cast<int>(std::lround(double(h) * limit / w))))
                        : QSize(std::max(1, static_cast<int>(std::lround(double(w) * limit / h))), limit);
  return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A fresh opaque picture: alpha flattened onto white; EXIF, colour profile
// and text metadata are not carried over.
QImage flattenOntoWhite(const QImage& image) {
  QImage out(image.size(), QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so the white must be laid down before drawing.
  out.fill(Qt::white);
  QPainter painter(&out);
  painter.drawImage(0, 0, image);
  painter.end();
  return out;
}

QByteArray encode(const QImage& image, const char* format, int quality = -1) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return out;
}

std::string base64DataUrl(const QByteArray& jpeg) { return "data:image/jpeg;base64," + jpeg.toBase64().toStdString(); }

std::string tooLargeMessage(qsizetype size) {
  const long kb = std::lround(static_cast<double>(size) / 1024.0);
  return "รูปยังใหญ่เกินไปหลังย่อ (" + std::to_string(kb) + " KB) — ลองถ่ายใหม่หรือครอป";
}

}  // namespace

ProductImageResult compress(const ImageBytes& bytes, int maxDimension, int targetBytes) {
  // Bounding comes before flattening, so only the reduced picture is painted.
  QImage image = flattenOntoWhite(boundLongerSide(decodeUpright(bytes), maxDimension));
  QByteArray jpeg;
  for (int quality : kQualityLadder) {
    jpeg = encode(image, "JPG", quality);
    if (jpeg.size() <= targetBytes) break;
  }
  // Runs only when the lowest quality was still over budget. Both sides must be at least 65 for
  // another round, so a side can end below that: 65 becomes 52 and the loop stops.
  while (jpeg.size() > targetBytes && image.width() >= kSmallestShrinkableSide &&
         image.height() >= kSmallestShrinkableSide) {
    const int width = std::max(1, static_cast<int>(std::lround(image.width() * kShrinkFactor)));
    // The height follows the rounded width, not the factor, to hold the proportions: 720 by 540
    // becomes 576 by 432, then 461 by 346.
    const int height = std::max(1, static_cast<int>(std::lround(double(image.height()) * width / image.width())));
    image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    jpeg = encode(image, "JPG", kShrinkQuality);
  }
  // A picture over its target but within this ceiling is still returned; the target is a goal, the
  // ceiling a limit.
  if (jpeg.size() > kHardCeilingBytes) throw StateError(tooLargeMessage(jpeg.size()));
  return {fromQBytes(jpeg), base64DataUrl(jpeg)};
}

PreparedCrop prepareCrop(const ImageBytes& bytes) {
  // No flattening here, so transparency can survive into the PNG.
  const QImage image = boundLongerSide(decodeUpright(bytes), kCropMaxDimension);
  return {fromQBytes(encode(image, "PNG")), image.width(), image.height()};
}

ProductImageResult crop(const ImageBytes& bytes, const CropRect& rect) {
  const QImage image = decodeUpright(bytes);
  const int w = image.width();
  const int h = image.height();
  // Rounding outwards keeps partly covered pixels: with a width of 10, fractions 0.33 to 0.66 give
  // x0 = 3 and x1 = 7. Holding x0 to w - 1 leaves room for x1 to be at least x0 + 1, so the cut is
  // never empty. Expects a valid rectangle, which the codec checks.
  const int x0 = std::clamp(static_cast<int>(std::floor(rect.left * w)), 0, w - 1);
  const int y0 = std::clamp(static_cast<int>(std::floor(rect.top * h)), 0, h - 1);
  const int x1 = std::clamp(static_cast<int>(std::ceil(rect.right * w)), x0 + 1, w);
  const int y1 = std::clamp(static_cast<int>(std::ceil(rect.bottom * h)), y0 + 1, h);
  // PNG is lossless, so passing the cut on as bytes costs no quality before compress.
  const QByteArray png = encode(image.copy(x0, y0, x1 - x0, y1 - y0), "PNG");
  return compress(fromQBytes(png), kDefaultMaxDimension, kDefaultTargetBytes);
}

ImageBytes decodeToPngForFallback(const ImageBytes& bytes, int maxDimension) {
  QImage image = decodeUpright(bytes);
  // Only the width is bounded here; a tall picture gets its height bounded later by compress.
  if (image.width() > maxDimension) image = image.scaledToWidth(maxDimension, Qt::SmoothTransformation);
  const QByteArray png = encode(image, "PNG");
  if (png.isEmpty()) throw StateError(kUnreadable);
  return fromQBytes(png);
}

}  // namespace tamberlo::product_image_pipeline

/*
 * Shows a product photo in a box, or a fallback mark, and reports long presses. setSource gets the
 * picture from decoded, which caches it by address and decode size; paintEvent scales it to the
 * box and shares the scaled pixmap through QPixmapCache. The mouse, timer and context menu
 * handlers share one timer id, where 0 means that no press is pending.
 */
#include "ui/images/till_product_thumb.hpp"

#include <QBuffer>
#include <QCache>
#include <QContextMenuEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include "ui/images/product_thumb_bytes.hpp"
#include "ui/theme/pos_fonts.hpp"

namespace tamberlo {
namespace {

constexpr int kLongPressMs = 500;
// Decoded pictures by address and size, bounded by their bytes (64 MiB).
QCache<QString, QImage>& decodedCache() {
  // Costs are counted in KiB, so 64 × 1024 of them make the 64 MiB.
  static QCache<QString, QImage> cache(64 * 1024);
  return cache;
}

// The size is part of the key, so one address decoded for two sizes has two entries.
QString cacheKey(const QString& address, QSize size) {
  return QString::number(size.width()) + "x" + QString::number(size.height()) + ":" + address;
}

}  // namespace

void paintProductImageFallback(QPainter& painter, const QRectF& box, const QString& label) {
  const QColor grey(0x94, 0xA3, 0xB8);
  const double icon = 28;
  const double total = icon + 4 + 14;
  const QRectF parcel(box.center().x() - icon / 2, box.center().y() - total / 2, icon, icon * 0.8);
  // Callers pass their own painter; restore gives back their pen, brush and font.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(grey, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(parcel.adjusted(2, 4, -2, 0), 3, 3);
  painter.drawLine(QPointF(parcel.left() + 2, parcel.top() + 10), QPointF(parcel.right() - 2, parcel.top() + 10));
  painter.drawLine(QPointF(parcel.center().x(), parcel.top() + 4), QPointF(parcel.center().x(), parcel.top() + 10));
  painter.setFont(posFont(10));
  const QRectF text(box.left() + 2, parcel.bottom() + 4, box.width() - 4, 14);
  painter.drawText(text, Qt::AlignCenter, painter.fontMetrics().elidedText(label, Qt::ElideRight, int(text.width())));
  painter.restore();
}

TillProductThumb::TillProductThumb(QSize decodeSize, Fit fit, QWidget* parent)
    : QWidget(parent), decodeSize_(decodeSize), fit_(fit) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

std::optional<QImage> TillProductThumb::decoded(const QString& address, QSize size) {
  const QString key = cacheKey(address, size);
  // The returned copy shares its pixels and stays valid after the cache drops the entry. Failed
  // decodes are not stored, so they are tried again at the next call.
  if (const QImage* hit = decodedCache().object(key)) return *hit;
  if (!address.startsWith("data:")) return std::nullopt;
  const auto bytes = ProductThumbBytes::bytesForDataUrl(address);
  if (!bytes || bytes->isEmpty()) return std::nullopt;
  QBuffer buffer;
  buffer.setData(*bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QSize full = reader.size();
  if (full.isValid() && (full.width() > size.width() || full.height() > size.height())) {
    reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatio));
  }
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  // The reader scales before the EXIF turn, so a turned photo can still exceed a limit that is not
  // square. With a limit of 200 × 100, a 400 × 200 photo is read at 200 × 100, turns into 100 ×
  // 200 and is cut down here to 50 × 100.
  if (image.width() > size.width() || image.height() > size.height()) {
    image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  // The cache owns the new image. The cost is at least 1, so pictures under 1 KiB count as well.
  decodedCache().insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
  return image;
}

void TillProductThumb::clearCache() { decodedCache().clear(); }

void TillProductThumb::setSource(const QString& address, const QString& fallback) {
  // Binding the same product again skips the lookup and the repaint.
  if (address == address_ && fallback == fallback_) return;
  address_ = address;
  sourceHash_ = qHash(address);
  // paintEvent rescales only when this is null or the box has changed, so the old picture would
  // stay without the reset.
  scaled_ = QPixmap();
  fallback_ = fallback;
  // No address, or one that does not decode: the fallback shows.
  const std::optional<QImage> image = address.isEmpty() ? std::nullopt : decoded(address, decodeSize_);
  image_ = image ? *image : QImage();
  showFallback_ = !image;
  update();
}

void TillProductThumb::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF box = rect();
  if (showFallback_ || image_.isNull()) {
    paintProductImageFallback(painter, box, fallback_);
    return;
  }
  // Scaled once per picture, fit and box size for the process, not at every
  // paint: a rebound card shows a picture another card already scaled.
  const QSize target = size() * devicePixelRatioF();
  // The target is in device pixels: a 100 × 80 box at ratio 2 needs 200 × 160. A move to a screen
  // with another ratio therefore scales again.
  if (scaled_.isNull() || scaledFor_ != target) {
    const QString key =
        QString("till_thumb:%1:%2:%3x%4").arg(sourceHash_).arg(int(fit_)).arg(target.width()).arg(target.height());
    if (!QPixmapCache::find(key, &scaled_)) {
      // For a 400 × 200 picture in a 100 × 100 box, cover gives 200 × 100, with the sides clipped
      // below, and contain gives 100 × 50.
      const Qt::AspectRatioMode mode = fit_ == Fit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio;
      scaled_ = QPixmap::fromImage(image_.scaled(target, mode, Qt::SmoothTransformation));
      QPixmapCache::insert(key, scaled_);
    }
    // Makes the device-independent size below match the box's logical units.
    scaled_.setDevicePixelRatio(devicePixelRatioF());
    scaledFor_ = target;
  }
  const QSizeF drawn = scaled_.deviceIndependentSize();
  const QPointF at(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2);
  painter.setClipRect(box);
  painter.drawPixmap(at, scaled_);
}

void TillProductThumb::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressTimer_ = startTimer(kLongPressMs);
  // A short tap reaches what lies below (the card adds the product).
  event->ignore();
}

void TillProductThumb::mouseReleaseEvent(QMouseEvent* event) {
  if (pressTimer_) killTimer(pressTimer_);
  pressTimer_ = 0;
  event->ignore();
}

void TillProductThumb::timerEvent(QTimerEvent* event) {
  if (event->timerId() != pressTimer_) return;
  // Timers from startTimer repeat, so it is stopped to emit once per press.
  killTimer(pressTimer_);
  pressTimer_ = 0;
  emit longPressed();
}

// A right click, or the platform's press and hold, is a long press too.
void TillProductThumb::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  // Stops the pending press, which would otherwise emit longPressed a second time.
  if (pressTimer_) killTimer(pressTimer_);
  pressTimer_ = 0;
  emit longPressed();
}

}  // namespace tamberlo

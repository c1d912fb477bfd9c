/*
 * Builds the photo preview dialog and decodes its picture on a background worker. The constructor
 * turns the address into bytes or a file path and hands them to a job that runs decode; the
 * completion passes the result to shown, which gives the view either the picture or the failure
 * text. An address that yields neither bytes nor path goes straight to shown without a job.
 */
#include "ui/images/product_image_preview.hpp"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "platform/async/background.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/images/product_thumb_bytes.hpp"
#include "ui/images/zoomable_image_view.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr int kPreviewWidth = 800;
constexpr double kPreviewHeightShare = 0.8;
constexpr int kPreviewWindowInset = 16;
constexpr const char* kPreviewFailed = "เปิดรูปไม่ได้";

// A local file the address names: a file URL or an absolute path.
std::optional<QString> previewFilePath(const QString& address) {
  // A bare path such as "/tmp/a.png" has no file scheme, so it fails this test and passes the next
  // one. A web address or a relative path fails both.
  const QUrl url(address);
  if (url.isLocalFile()) return url.toLocalFile();
  if (!address.isEmpty() && QFileInfo(address).isAbsolute()) return address;
  return std::nullopt;
}

}  // namespace

QImage ProductImagePreview::decode(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QSize most(kDecodeSide, kDecodeSide);
  // The reader reports the size before the EXIF turn; as the limit is square, a quarter turn
  // cannot push the result past it. A 4000 × 3000 photo is read at 1600 × 1200, and a smaller one
  // keeps its size.
  const QSize full = reader.size();
  if (full.isValid() && (full.width() > most.width() || full.height() > most.height())) {
    reader.setScaledSize(full.scaled(most, Qt::KeepAspectRatio));
  }
  QImage image = reader.read();
  // Covers formats whose size is unknown until they are read, where no scaled size could be set
  // above.
  if (!image.isNull() && (image.width() > most.width() || image.height() > most.height())) {
    image = image.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return image;
}

ProductImagePreview::ProductImagePreview(Scheduler& scheduler, const QString& address, QWidget* parent)
    : QWidget(parent), view_(new ZoomableImageView) {
  setObjectName("product_image_preview");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 12, 16);
  layout->setSpacing(8);
  auto* titleRow = new QHBoxLayout;
  auto* title = new QLabel("รูปสินค้า");
  title->setObjectName("product_image_preview_title");
  PosTheme::textStyle(PosTextRole::titleLarge).applyTo(title);
  titleRow->addWidget(title, 1);
  QToolButton* close = makePosIconButton(materialIcon("close", pos_colors::color(pos_colors::kInk)), "ปิดรูปสินค้า");
  close->setObjectName("product_image_preview_close");
  connect(close, &QToolButton::clicked, this, [this] {
    PosNavigator* navigator = PosNavigator::of(this);
    // Pops only while this page is the top route; otherwise the click would close some other page.
    if (navigator && navigator->top() == PosNavigator::routeOf(this)) navigator->pop();
  });
  titleRow->addWidget(close);
  layout->addLayout(titleRow);
  view_->setObjectName("product_image_preview_view");
  layout->addWidget(view_, 1);

  // "data:" bytes come from the loop's shared cache; a file is read on the worker.
  std::optional<QByteArray> bytes;
  std::optional<QString> path;
  if (address.startsWith("data:")) {
    // Looked up here and not in the job, because the cache belongs to the loop thread.
    bytes = ProductThumbBytes::bytesForDataUrl(address);
  } else {
    path = previewFilePath(address);
  }
  if (!bytes && !path) {
    shown({});
    return;
  }
  // The dialog may close before the decode ends. The job holds copies of the bytes and path and
  // does not touch the widget, and the completion drops its result once the guarded pointer is
  // null.
  QPointer<ProductImagePreview> self(this);
  runInBackground(scheduler, [bytes, path]() -> QImage {
    if (bytes) return decode(*bytes);
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return decode(file.readAll());
  }).onComplete([self](const Future<QImage>& decoded) {
    if (self) self->shown(decoded.hasError() ? QImage() : decoded.get());
  });
}

void ProductImagePreview::shown(const QImage& image) {
  loading_ = false;
  if (image.isNull()) {
    view_->showFallback(kPreviewFailed);
  } else {
    view_->setImage(image);
  }
}

QSize ProductImagePreview::sizeHint() const {
  // A preview that is its own window has no outer window to measure, so 1280 × 720 stands in: that
  // gives 800 wide and 576 high.
  const QSize room = window() == this ? QSize(1280, 720) : window()->size();
  const int width = std::min(kPreviewWidth, room.width() - 2 * kPreviewWindowInset);
  const int height =
      std::min(static_cast<int>(room.height() * kPreviewHeightShare), room.height() - 2 * kPreviewWindowInset);
  // A window under 32 pixels wide or high would otherwise give a negative size.
  return QSize(std::max(0, width), std::max(0, height));
}

void ProductImagePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 20, 20);
  painter.fillPath(shape, Qt::white);
}

Future<void> showProductImagePreview(QWidget* context, Scheduler& scheduler, const QString& address) {
  return showFormDialog<bool>(
             context, [&scheduler, address]() -> QWidget* { return new ProductImagePreview(scheduler, address); })
      .then([](const std::optional<bool>&) {});
}

}  // namespace tamberlo

/*
 * Lets the user frame a picked product photo and returns the cropped result through the navigator.
 * The first show starts the codec's preparation, the prepared picture goes to the canvas with a
 * square frame, and confirming sends the same picture and the chosen crop back to the codec. Three
 * values, prepared_, saving_ and the error text, decide what is shown and enabled, so refresh must
 * run after any of them changes.
 */
#include "ui/images/product_image_crop_page.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/images/crop_frame_geometry.hpp"
#include "ui/images/product_crop_canvas.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr QRgb kDarkPage = 0xFF17191D;

// The prepared picture arrives as encoded bytes; data that cannot be decoded gives a null image,
// for which the canvas paints nothing.
QImage decodePrepared(const PreparedCropImage& prepared) {
  return QImage::fromData(reinterpret_cast<const uchar*>(prepared.png.data()), static_cast<int>(prepared.png.size()));
}

}  // namespace

ProductImageCropPage::ProductImageCropPage(Scheduler& scheduler, ProductImageCodec& codec, ImageBytes bytes,
                                           QWidget* parent)
    : QWidget(parent), codec_(codec), bytes_(std::move(bytes)) {
  setObjectName("product_image_crop_page");
  PosChromeAppBar::Options bar;
  // Back pops without a value, as the cancel button does; only a successful save pops with a
  // result.
  bar.onBack = [this] {
    if (PosNavigator* navigator = PosNavigator::of(this)) navigator->pop();
  };
  auto* appBar = new PosChromeAppBar("ครอบรูปสินค้า", bar);

  auto* hint = new PosWrappedLabel("ลากในกรอบเพื่อย้าย · ลากมุมเพื่อปรับขนาด");
  hint->setAlignment(Qt::AlignCenter);
  PosTheme::thai(Qt::white, 14).applyTo(hint);

  auto* middleHolder = new QWidget;
  middle_ = new QStackedLayout(middleHolder);
  auto* spinnerBox = new QWidget;
  auto* spinnerLayout = new QVBoxLayout(spinnerBox);
  spinner_ = new PosSpinner(scheduler, 36, 4);
  spinner_->setColor(Qt::white);
  spinnerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
  error_ = new PosWrappedLabel;
  error_->setObjectName("product_crop_error");
  error_->setAlignment(Qt::AlignCenter);
  PosTheme::thai(Qt::white, 15).applyTo(error_);
  canvas_ = new ProductCropCanvas;
  // The order of these three sets the indexes refresh uses: 0 spinner, 1 error, 2 canvas.
  middle_->addWidget(spinnerBox);
  middle_->addWidget(error_);
  middle_->addWidget(canvas_);

  square_ = frameButton("สี่เหลี่ยมจัตุรัส", MaterialIcon("crop_square"));
  square_->setObjectName("product_crop_square");
  connect(square_, &QPushButton::clicked, this, [this] { applySquare(); });
  full_ = frameButton("เต็มรูป", MaterialIcon("fullscreen"));
  full_->setObjectName("product_crop_full");
  connect(full_, &QPushButton::clicked, this, [this] { applyFull(); });
  auto* frameRow = new QHBoxLayout;
  frameRow->addStretch(1);
  frameRow->addWidget(square_);
  frameRow->addSpacing(12);
  frameRow->addWidget(full_);
  frameRow->addStretch(1);

  cancel_ = makePosButton(PosButtonKind::outlined, "ยกเลิก");
  cancel_->setObjectName("product_crop_cancel");
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (PosNavigator* navigator = PosNavigator::of(this)) navigator->pop();
  });
  confirm_ = makePosButton(PosButtonKind::filled, "ใช้รูปนี้");
  confirm_->setObjectName("product_crop_confirm");
  confirm_->setIcon(materialIcon("check", Qt::white, 20));
  connect(confirm_, &QPushButton::clicked, this, [this] { save(); });
  auto* bottomRow = new QHBoxLayout;
  bottomRow->setSpacing(12);
  bottomRow->addWidget(cancel_, 1);
  bottomRow->addWidget(confirm_, 1);

  auto* content = new QVBoxLayout;
  content->setContentsMargins(16, 12, 16, 16);
  content->setSpacing(12);
  content->addWidget(hint);
  content->addWidget(middleHolder, 1);
  content->addLayout(frameRow);
  content->addLayout(bottomRow);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  page->addWidget(appBar);
  page->addLayout(content, 1);
  // Comes last because it touches the stack, the buttons and the canvas, which must all exist.
  // With nothing loaded it selects the spinner and disables everything but cancel.
  refresh();
}

// Without a navigator above the context the caller gets a failed future, not an exception, and no
// page is created.
Future<std::optional<ProductImageResult>> ProductImageCropPage::open(QWidget* context, Scheduler& scheduler,
                                                                     ProductImageCodec& codec, ImageBytes bytes) {
  PosNavigator* navigator = PosNavigator::of(context);
  if (!navigator) return Future<std::optional<ProductImageResult>>::failed(std::logic_error("No navigator"));
  return navigator->pushFor<ProductImageResult>(new ProductImageCropPage(scheduler, codec, std::move(bytes)));
}

// The canvas holds the only copy of the crop, so drags and the two frame buttons cannot disagree
// with what is saved.
const CropRect& ProductImageCropPage::crop() const { return canvas_->crop(); }

QPushButton* ProductImageCropPage::frameButton(const QString& text, MaterialIcon glyph) {
  QPushButton* button = makePosButton(PosButtonKind::text, text);
  button->setIcon(materialIcon(glyph, Qt::white, 20));
  button->setStyleSheet("QPushButton { color: #FFFFFF; } QPushButton:disabled { color: #7C8594; }");
  return button;
}

void ProductImageCropPage::showEvent(QShowEvent*) {
  // A widget can be shown more than once, for example after being hidden; the flag keeps the photo
  // from being prepared again, which would reset the user's frame.
  if (!loadStarted_) {
    loadStarted_ = true;
    load();
  }
}

void ProductImageCropPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), QColor::fromRgba(kDarkPage)); }

void ProductImageCropPage::load() {
  // The page may be closed before the codec answers. The guarded pointer turns null when the page
  // is destroyed, and the callback then does nothing.
  QPointer<ProductImageCropPage> self(this);
  codec_.prepareCrop(bytes_).onComplete([self](const Future<PreparedCropImage>& done) {
    if (!self) return;
    if (done.hasError()) {
      self->showError();
      return;
    }
    // Stored first, because applySquare returns early without it and refresh uses it to switch to
    // the canvas.
    self->prepared_ = done.get();
    self->canvas_->setImage(decodePrepared(*self->prepared_));
    self->applySquare();
    self->refresh();
  });
}

void ProductImageCropPage::showError() {
  // The text doubles as the error state: once it is not empty, refresh shows the message in place
  // of the spinner. The frame and confirm buttons stay disabled, leaving cancel and back.
  error_->setText("เปิดรูปไม่ได้ กรุณาเลือกรูปใหม่");
  refresh();
}

// Uses the size reported with the prepared picture, so a 400 × 300 photo starts with its middle
// 300 × 300.
void ProductImageCropPage::applySquare() {
  if (!prepared_) return;
  canvas_->setCrop(CropFrameGeometry::square(prepared_->width, prepared_->height));
}

void ProductImageCropPage::applyFull() {
  if (!prepared_) return;
  canvas_->setCrop(CropFrameGeometry::full());
}

// Ignored until the photo is ready and while a save is running, so a second click cannot start
// another crop.
void ProductImageCropPage::save() {
  if (!prepared_ || saving_) return;
  saving_ = true;
  refresh();
  QPointer<ProductImageCropPage> self(this);
  // Looked up before the work starts and captured by the callback, which may find no notice host
  // and then reports nothing.
  auto notices = PosNotice::maybeOf(this);
  // The prepared PNG is cropped rather than the bytes the page was opened with, so the fractions
  // refer to the very picture the user framed.
  codec_.crop(prepared_->png, canvas_->crop()).onComplete([self, notices](const Future<ProductImageResult>& done) {
    if (!self) return;
    if (!done.hasError()) {
      // saving_ stays set on success, so the controls remain locked while the page is being
      // popped.
      if (PosNavigator* navigator = PosNavigator::of(self)) navigator->pop(done.get());
      return;
    }
    // After a failure the controls unlock with the crop unchanged, so the user can try again at
    // once.
    self->saving_ = false;
    self->refresh();
    if (notices) notices->showSnackBar(SnackBar::plain("ครอบรูปไม่สำเร็จ กรุณาลองใหม่"));
  });
}

void ProductImageCropPage::refresh() {
  const bool loaded = prepared_.has_value();
  // A loaded picture takes precedence over an error text, and an error over the spinner.
  middle_->setCurrentIndex(loaded ? 2 : error_->text().isEmpty() ? 0 : 1);
  const bool ready = loaded && !saving_;
  square_->setEnabled(ready);
  full_->setEnabled(ready);
  confirm_->setEnabled(ready);
  cancel_->setEnabled(!saving_);
  confirm_->setText(saving_ ? "กำลังครอบรูป…" : "ใช้รูปนี้");
  // The canvas is locked along with the buttons, so the frame on screen stays the one being
  // cropped.
  canvas_->setLocked(saving_);
}

}  // namespace tamberlo

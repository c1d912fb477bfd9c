/*
 * Shows promotion pictures in turn, cross-fading between them, with a counter on top and a caption
 * band at the bottom. One timer calls step() every period to move position_ on, and a second one
 * repaints the fade until previous_ returns to -1. Both run on the scheduler and are cancelled
 * when the panel is hidden or destroyed; showing it starts the period again. paintEvent() works
 * out the fade from the time elapsed, not from a count of frames.
 */
#include "features/customer_display/idle_promo_panel.hpp"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "features/customer_display/display_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// About 33 repaints a second during a fade.
constexpr std::chrono::milliseconds kFadeFrame{30};
constexpr int kBandHeight = 120;

std::vector<QImage> decodeAll(const std::vector<ShopSettings::Bytes>& pictures) {
  std::vector<QImage> decoded;
  decoded.reserve(pictures.size());
  for (const auto& bytes : pictures) {
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    // A picture that fails to decode is kept as a null image, so the count still matches the
    // input. setPictures() compares these counts, and paintCover() skips null images.
    decoded.push_back(std::move(image));
  }
  return decoded;
}

// The caption band: transparent at the top to 70 % black at the bottom.
class CaptionBand : public QWidget {
 public:
  explicit CaptionBand(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 18);
    layout->addStretch();
    auto* caption = new QLabel("กำลังเลือกซื้อสินค้า");
    caption->setObjectName("idle_promo_caption");
    caption->setAlignment(Qt::AlignCenter);
    PosTheme::thai(Qt::white, 26, 800).applyTo(caption);
    layout->addWidget(caption);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient fade(0, 0, 0, height());
    fade.setColorAt(0, QColor(0, 0, 0, 0));
    fade.setColorAt(1, QColor(0, 0, 0, 178));
    p.fillRect(rect(), fade);
  }
};

}  // namespace

IdlePromoPanel::IdlePromoPanel(Scheduler& scheduler, std::vector<ShopSettings::Bytes> pictures, QWidget* parent)
    : QWidget(parent), scheduler_(scheduler), pictures_(decodeAll(pictures)) {
  setObjectName("idle_promo_panel");
  counter_ = new QLabel(this);
  counter_->setObjectName("idle_promo_counter");
  counter_->setAlignment(Qt::AlignCenter);
  PosTheme::thai(Qt::white, 13, 700).applyTo(counter_);
  setPosBoxLook(counter_, PosBoxLook{.fill = QColor(0, 0, 0, 115), .radius = 12, .padding = QMargins(10, 4, 10, 4)});
  band_ = new CaptionBand(this);
  refreshCounter();
}

// Both timers call back into this object, so they must not outlive it.
IdlePromoPanel::~IdlePromoPanel() {
  timer_.cancel();
  fadeTimer_.cancel();
}

void IdlePromoPanel::setPictures(std::vector<ShopSettings::Bytes> pictures) {
  // The same number of pictures keeps the position and the running period, so repeated updates do
  // not restart the show. Another number starts again at the first picture, without a fade.
  const bool resized = pictures.size() != pictures_.size();
  pictures_ = decodeAll(pictures);
  if (resized) {
    position_ = 0;
    previous_ = -1;
    fadeTimer_.cancel();
    if (isVisible()) armTimer();
  }
  refreshCounter();
  update();
}

void IdlePromoPanel::armTimer() {
  timer_.cancel();
  // With fewer than two pictures there is nothing to change to; this also keeps step() from taking
  // a remainder by zero.
  if (pictures_.size() < 2) return;
  timer_ = scheduler_.after(kPeriod, [this] { step(); });
}

void IdlePromoPanel::step() {
  previous_ = position_;
  // Wraps round: with three pictures, index 2 is followed by 0.
  position_ = (position_ + 1) % static_cast<int>(pictures_.size());
  fadeStart_ = scheduler_.now();
  fadeTimer_.cancel();
  fadeFrame();
  refreshCounter();
  timer_ = scheduler_.after(kPeriod, [this] { step(); });
}

void IdlePromoPanel::fadeFrame() {
  // update() only queues the repaint, so the last frame is painted after previous_ has become -1,
  // at full opacity.
  update();
  if (scheduler_.now() - fadeStart_ >= kFade) {
    previous_ = -1;
    return;
  }
  fadeTimer_ = scheduler_.after(kFadeFrame, [this] { fadeFrame(); });
}

void IdlePromoPanel::refreshCounter() {
  const int count = static_cast<int>(pictures_.size());
  counter_->setVisible(count >= 2);
  // Index 2 of 4 reads "3/4". The clamp keeps the text computable without pictures, when the
  // counter is hidden anyway.
  counter_->setText(QString("%1/%2").arg(std::clamp(position_, 0, std::max(count - 1, 0)) + 1).arg(count));
  // Sized before it is moved, because its width decides where the right-aligned counter starts.
  counter_->adjustSize();
  counter_->move(width() - 16 - counter_->width(), 16);
}

QImage IdlePromoPanel::pictureAt(int index) const {
  if (pictures_.empty() || index < 0) return {};
  return pictures_[std::clamp(index, 0, static_cast<int>(pictures_.size()) - 1)];
}

void IdlePromoPanel::paintCover(QPainter& painter, const QImage& picture, double opacity) {
  if (picture.isNull()) return;
  // Fills the panel and crops the overhang evenly. A 1000x500 picture on a 400x300 panel becomes
  // 600x300 and starts at x = -100.
  const QSizeF covered = QSizeF(picture.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
  const QRectF target((width() - covered.width()) / 2, (height() - covered.height()) / 2, covered.width(),
                      covered.height());
  painter.setOpacity(opacity);
  painter.drawImage(target, picture);
  painter.setOpacity(1);
}

void IdlePromoPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The red lies under everything and is what remains visible without pictures or behind a null
  // image. Halfway through a fade both pictures are at 0.5, so a quarter of it shows through.
  p.fillRect(rect(), QColor::fromRgba(kStatusPanelRed));
  if (pictures_.empty()) return;
  const double progress =
      previous_ < 0 ? 1.0 : std::min(1.0, static_cast<double>((scheduler_.now() - fadeStart_).count()) / kFade.count());
  if (previous_ >= 0) paintCover(p, pictureAt(previous_), 1.0 - progress);
  paintCover(p, pictureAt(position_), progress);
}

// The band and the counter are in no layout, so they are placed by hand at each new size.
void IdlePromoPanel::resizeEvent(QResizeEvent*) {
  band_->setGeometry(0, height() - kBandHeight, width(), kBandHeight);
  refreshCounter();
}

void IdlePromoPanel::showEvent(QShowEvent*) {
  // A period that is still running is left alone, so showing the panel again does not lengthen it.
  if (timer_.isCancelled()) armTimer();
}

void IdlePromoPanel::hideEvent(QHideEvent*) {
  timer_.cancel();
  fadeTimer_.cancel();
}

}  // namespace tamberlo

/*
 * Draws a heart whose size follows a clock while it is on screen. tick repaints the circle and
 * arms the next call, and the circle asks scale() for the size as it paints, so a late frame
 * doesn't slow the pulse. Showing the badge and a change in reducedMotion both lead to readMotion,
 * which starts or stops it; hiding stops it too.
 */
#include "features/customer_display/thank_you_badge.hpp"

#include <QPainter>
#include <cmath>

#include "ui/icons/material_icon_view.hpp"

namespace tamberlo {
namespace {

// The box leaves room for the pulse: 108 × 1.08 is 116.64, within 128.
constexpr int kBox = 128;
constexpr int kCircle = 108;
constexpr std::chrono::milliseconds kFrame{33};

// The circle, drawn at the badge's current scale.
class HeartCircle : public QWidget {
 public:
  explicit HeartCircle(const ThankYouBadge& badge, QWidget* parent) : QWidget(parent), badge_(badge) {
    setObjectName("thank_you_heart_badge");
    setFixedSize(kBox, kBox);
    setAttribute(Qt::WA_TranslucentBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(badge_.scale() * badge_.fit(), badge_.scale() * badge_.fit());
    const double r = kCircle / 2.0;
    p.setPen(Qt::NoPen);
    for (int i = 1; i <= 4; ++i) {
      p.setBrush(QColor(0, 0, 0, 10));
      p.drawEllipse(QPointF(0, 2 + i * 0.5), r + i, r + i);
    }
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor::fromRgba(0xFFFFE082), 4));
    p.drawEllipse(QPointF(0, 0), r - 2, r - 2);
    // The 62 px icon ends up centred sideways and 2 px below the middle.
    p.translate(-31, -29);
    paintMaterialIcon(p, "favorite", QRectF(0, 0, 62, 62), QColor::fromRgba(0xFFB71C1C));
  }

 private:
  const ThankYouBadge& badge_;
};

double easeInOut(double t) { return t < 0.5 ? 4 * t * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) * (-2 * t + 2) / 2; }

}  // namespace

ThankYouBadge::ThankYouBadge(Scheduler& scheduler, StateHolder<bool>& reducedMotion, QWidget* parent)
    : QWidget(parent), scheduler_(scheduler), reducedMotion_(reducedMotion) {
  setObjectName("thank_you_pulse");
  setFixedSize(kBox, kBox);
  circle_ = new HeartCircle(*this, this);
  motionWatch_ = reducedMotion_.listen([this](bool) {
    if (isVisible()) readMotion();
  });
}

// The pending callback captures this, so it must not outlive the badge.
ThankYouBadge::~ThankYouBadge() { timer_.cancel(); }

double ThankYouBadge::pulseScale(std::chrono::milliseconds elapsed) {
  const auto half = kHalfPeriod.count();
  // At 1275 ms the phase is in the second half: 1700 - 1275 is 425, t is 0.5 and the scale is
  // 1.04.
  const auto phase = elapsed.count() % (2 * half);
  const double t = static_cast<double>(phase < half ? phase : 2 * half - phase) / static_cast<double>(half);
  return 1.0 + 0.08 * easeInOut(t);
}

void ThankYouBadge::setFit(double fit) {
  fit_ = fit;
  const int side = int(std::lround(kBox * fit));
  setFixedSize(side, side);
  // No layout holds the circle, so it has to be resized along with the badge.
  circle_->setFixedSize(side, side);
  circle_->update();
}

double ThankYouBadge::scale() const { return pulsing_ ? pulseScale(scheduler_.now() - startedAt_) : 1.0; }

void ThankYouBadge::showEvent(QShowEvent*) { readMotion(); }

void ThankYouBadge::hideEvent(QHideEvent*) { stop(); }

void ThankYouBadge::readMotion() {
  if (reducedMotion_.value()) {
    stop();
  } else if (!pulsing_) {
    start();
  }
}

void ThankYouBadge::start() {
  pulsing_ = true;
  startedAt_ = scheduler_.now();
  tick();
}

void ThankYouBadge::stop() {
  pulsing_ = false;
  timer_.cancel();
  // Repaints at scale 1.0; otherwise the heart would stay at the size of its last frame.
  circle_->update();
}

void ThankYouBadge::tick() {
  circle_->update();
  timer_ = scheduler_.after(kFrame, [this] { tick(); });
}

}  // namespace tamberlo

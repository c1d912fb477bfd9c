/*
 * Shows one child widget over a gradient panel with faint white shapes. The background is drawn
 * into a kept pixmap, which each paint copies to the widget.
 */
#include "ui/theme/pos_gradient_surface.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tamberlo {

// The layout makes the child belong to this widget. The translucent attribute lets whatever lies
// behind show at the rounded corners.
PosGradientSurface::PosGradientSurface(QWidget* child, QMargins padding, double cornerRadius, QGradientStops gradient,
                                       QWidget* parent)
    : QWidget(parent), radius_(cornerRadius), stops_(std::move(gradient)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(padding);
  layout->addWidget(child);
  setAttribute(Qt::WA_TranslucentBackground);
}

void PosGradientSurface::paintBrandWaves(QPainter& p, const QRectF& r) {
  const double w = r.width();
  const double h = r.height();
  p.save();
  // The clip is set before the translation because r is in the caller's coordinates; the shapes
  // below are fractions of its size, measured from its corner.
  p.setClipRect(r);
  p.translate(r.topLeft());
  QPainterPath wave;
  wave.moveTo(0.28 * w, 0);
  wave.cubicTo(0.62 * w, 0.1 * h, 0.46 * w, h, w, 0.3 * h);
  wave.lineTo(w, 0);
  wave.closeSubpath();
  p.fillPath(wave, QColor(255, 255, 255, qRound(255 * 0.055)));
  QPainterPath oval;
  // Mostly outside the panel: at 400 by 100 it spans x 244 to 524 and y -150 to 50, so only its
  // lower left part shows.
  oval.addEllipse(QRectF(0.61 * w, -1.5 * h, 0.7 * w, 2 * h));
  p.fillPath(oval, QColor(255, 255, 255, qRound(255 * 0.045)));
  p.restore();
}

void PosGradientSurface::paintEvent(QPaintEvent*) {
  // The antialiased clip, gradient and waves take milliseconds at a page's
  // width: they are drawn once per size, and every later repaint (a page
  // filling in below, a scroll) only copies them.
  const qreal ratio = devicePixelRatioF();
  // At a ratio of 1.5 a 200 by 50 widget needs 300 by 75 pixels.
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (surface_.size() != pixels || surface_.devicePixelRatio() != ratio) {
    surface_ = QPixmap(pixels);
    // Set before the painter opens, so the drawing below can use the widget's logical coordinates.
    surface_.setDevicePixelRatio(ratio);
    surface_.fill(Qt::transparent);
    QPainter p(&surface_);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath clip;
    clip.addRoundedRect(r, radius_, radius_);
    p.setClipPath(clip);
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setStops(stops_);
    p.fillRect(r, gradient);
    paintBrandWaves(p, r);
  }
  QPainter(this).drawPixmap(0, 0, surface_);
}

}  // namespace tamberlo

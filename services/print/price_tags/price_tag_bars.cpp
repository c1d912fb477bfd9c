#include "services/print/price_tags/price_tag_bars.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "services/print/barcode_modules.hpp"
#include "services/print/pdf/pdf_page_source.hpp"

namespace tamberlo {
namespace {

// Where `at` lies on the page along the axis the tag's x runs on, in
// points from the page's corner, and +1 or -1 as the tag's x runs with
// that axis or against it.
struct PageAxisOffset {
  double offset = 0;
  double direction = 1;
};

PageAxisOffset pageOffsetAlongBars(const QPainter& painter, QPointF at) {
  const QTransform& world = painter.worldTransform();
  const QPointF origin = world.map(at);
  const QPointF step = world.map(at + QPointF(1, 0)) - origin;
  const double scale = std::hypot(step.x(), step.y());
  if (scale <= 0) return {};
  const bool alongX = std::abs(step.x()) >= std::abs(step.y());
  const double along = alongX ? step.x() : step.y();
  return {(alongX ? origin.x() : origin.y()) / scale, along > 0 ? 1.0 : -1.0};
}

constexpr double kBarInsetDots = 0.05;

}  // namespace

TagDotGrid tagDotGrid(QSizeF pagePoints, int dpi, PriceTagRotation rotation) {
  const QSize dots = pdfPageDots(pagePoints, std::max(1, dpi));
  const bool turned = swapsAxes(rotation);
  const double side = turned ? pagePoints.height() : pagePoints.width();
  const int sideDots = std::max(1, turned ? dots.height() : dots.width());
  return {side / sideDots};
}

double scannableBarsWidth(std::size_t modules, const TagDotGrid& grid) {
  return (static_cast<double>(modules) * kScannableDotsPerModule + 1) * grid.dotPoints;
}

double onTagDotGrid(double offset, const TagDotGrid& grid) {
  return std::ceil(offset / grid.dotPoints - 1e-6) * grid.dotPoints;
}

QRectF tagBarsBox(const QRectF& box, std::size_t modules, const TagDotGrid& grid, PdfAlign align) {
  const double count = static_cast<double>(modules);
  const double dots = modules == 0 ? 0 : std::floor((box.width() / grid.dotPoints - 1) / count);
  if (dots < 1) return box;
  const double width = dots * count * grid.dotPoints;
  const double spare = box.width() - width - grid.dotPoints;
  const double left = box.left() + (align == PdfAlign::left ? 0 : align == PdfAlign::right ? spare : spare / 2);
  return QRectF(left, box.top(), width, box.height());
}

QRectF freeTagBarsBox(const QRectF& box, const QRectF& tagBox, std::size_t modules, const TagDotGrid& grid) {
  const double needed = scannableBarsWidth(modules, grid);
  if (modules == 0 || box.width() >= needed) return box;
  const double width = std::min(needed, tagBox.width());
  const double left = std::clamp(box.center().x() - width / 2, tagBox.left(), tagBox.right() - width);
  return QRectF(left, box.top(), width, box.height());
}

void drawTagBars(QPainter& painter, const QRectF& box, const std::vector<bool>& modules, const TagDotGrid& grid,
                 PdfAlign align) {
  if (modules.empty() || box.width() <= 0 || box.height() <= 0) return;
  const QRectF bars = tagBarsBox(box, modules.size(), grid, align);
  if (bars.width() >= box.width()) {
    drawBars(painter, box, modules);
    return;
  }
  // The first grid line within the spare dot, ahead in the tag's x.
  const auto [offset, direction] = pageOffsetAlongBars(painter, bars.topLeft());
  const double onGrid = direction > 0 ? onTagDotGrid(offset, grid) : -onTagDotGrid(-offset, grid);
  // The PDF rasteriser inks every dot a bar reaches into, however little:
  // a bar a rounding error wider than its dots would print a dot wider.
  drawBars(painter, bars.translated(direction * (onGrid - offset), 0), modules, kBarInsetDots * grid.dotPoints);
}

}  // namespace tamberlo

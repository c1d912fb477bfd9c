#include "services/print/price_tags/price_tag_bars.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "services/print/barcode_modules.hpp"

namespace tamberlo {
namespace {

// The distance from the page's origin to `at` along the tag's x axis, in
// page points: the page may be turned under the tag by any quarter.
double pageOffsetAlongBars(const QPainter& painter, QPointF at, double margin) {
  const QTransform& world = painter.worldTransform();
  const QPointF origin = world.map(at);
  const QPointF step = world.map(at + QPointF(1, 0)) - origin;
  const double scale = std::hypot(step.x(), step.y());
  if (scale <= 0) return 0;
  const QPointF unit = step / scale;
  const QPointF onPage = origin + QPointF(margin, margin);
  return (onPage.x() * unit.x() + onPage.y() * unit.y()) / scale;
}

}  // namespace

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
  const double offset = pageOffsetAlongBars(painter, bars.topLeft(), grid.marginPoints);
  drawBars(painter, bars.translated(onTagDotGrid(offset, grid) - offset, 0), modules);
}

}  // namespace tamberlo

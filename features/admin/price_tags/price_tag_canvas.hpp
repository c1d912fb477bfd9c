#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "domain/models/price_tags/price_tag_form_config.hpp"
#include "features/admin/price_tags/price_tag_position_edit.hpp"

namespace tamberlo {

struct PriceTagCanvasCallbacks {
  std::function<void(PriceTagField)> select;
  std::function<void(PriceTagField, PriceTagDelta)> move;
  std::function<void(PriceTagField, PriceTagDelta)> resize;
};

// A to-scale picture of a free-layout tag with sample contents, drawn at
// the size it is given, the fields where the PDF prints them. With
// callbacks it takes taps and drags (later fields take the touches where
// boxes overlap) and draws outlines and the selected field's handle; with
// none it takes no input.
class PriceTagCanvas : public QWidget {
 public:
  static constexpr int kHandleSize = 22;

  PriceTagCanvas(PriceTagFormConfig form, double widthMm, double heightMm,
                 std::optional<PriceTagField> selected = std::nullopt, PriceTagCanvasCallbacks callbacks = {},
                 QWidget* parent = nullptr);

  void present(PriceTagFormConfig form, std::optional<PriceTagField> selected);
  const PriceTagFormConfig& form() const { return form_; }
  // Where a field's box and the selected field's handle lie, in pixels.
  QRectF boxRect(PriceTagField field) const;
  QRectF handleRect() const;
  // How often the sample barcode's bars were drawn afresh.
  int barRenders() const { return barRenders_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  enum class Drag { none, move, resize };
  std::optional<PriceTagField> fieldAt(QPointF point) const;
  void drawBars(QPainter& painter, const QRectF& box);
  void drawOutlines(QPainter& painter) const;
  void drawHandle(QPainter& painter) const;

  PriceTagFormConfig form_;
  double widthMm_;
  double heightMm_;
  std::optional<PriceTagField> selected_;
  PriceTagCanvasCallbacks callbacks_;
  Drag drag_ = Drag::none;
  PriceTagField dragField_ = PriceTagField::shopName;
  QPointF last_;
  QImage bars_;
  QSizeF barsBox_;
  int barRenders_ = 0;
};

}  // namespace tamberlo

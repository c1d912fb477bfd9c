#pragma once

#include <QWidget>

#include "domain/models/catalog/product.hpp"
#include "domain/models/price_tags/price_tag_form_config.hpp"

class QLabel;

namespace tamberlo {

class PriceTagCanvas;

// The tag drawn with sample data as the form prints it, at 3.2 px per mm
// (never over 320 px wide), inside a box that keeps the label's outer size
// whatever the rotation: the PDF's own page, or the free layout's canvas.
class PriceTagFormTag : public QWidget {
 public:
  static constexpr double kPxPerMm = 3.2;
  static constexpr double kMaxWidthPx = 320;

  PriceTagFormTag(QWidget* parent = nullptr);

  void present(const PriceTagFormConfig& form, double widthMm, double heightMm);
  // The label's outer size in pixels, whatever the rotation.
  static QSizeF outerSize(double widthMm, double heightMm);
  // The content's size in mm: the label's, swapped for a quarter turn.
  static QSizeF contentMm(const PriceTagFormConfig& form, double widthMm, double heightMm);
  // What the preview prints: a bottle on offer, 149 down to 129 (55 on
  // a HOT SALE tag).
  static Product sampleProduct(const PriceTagFormConfig& form);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void drawFree(QPainter& painter, const QSizeF& outer) const;

  PriceTagFormConfig form_;
  double widthMm_ = 50;
  double heightMm_ = 30;
  PriceTagCanvas* canvas_ = nullptr;
};

// The preview card: the caption with the size text above the tag.
class PriceTagFormPreview : public QWidget {
 public:
  explicit PriceTagFormPreview(QWidget* parent = nullptr);

  void present(const PriceTagFormConfig& form, double widthMm, double heightMm, const QString& sizeText);
  PriceTagFormTag* tag() const { return tag_; }
  QLabel* caption() const { return caption_; }

 private:
  QLabel* caption_;
  PriceTagFormTag* tag_;
};

}  // namespace tamberlo

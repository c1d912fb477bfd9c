#pragma once

#include <QWidget>
#include <optional>

#include "services/media/product_image_codec.hpp"
#include "ui/icons/material_icons.hpp"

class QLabel;
class QPushButton;
class QStackedLayout;

namespace tamberlo {

class ProductCropCanvas;
class PosSpinner;

// Cuts a product photo to the part its card shows: a movable, resizable
// frame that starts as the centred square. Decoding and cropping run on the
// codec's workers; the page closes with the cropped result, or with nothing
// when the user leaves without confirming.
class ProductImageCropPage : public QWidget {
  Q_OBJECT

 public:
  ProductImageCropPage(Scheduler& scheduler, ProductImageCodec& codec, ImageBytes bytes, QWidget* parent = nullptr);

  // Opens the page on the navigator nearest to `context`.
  static Future<std::optional<ProductImageResult>> open(QWidget* context, Scheduler& scheduler,
                                                        ProductImageCodec& codec, ImageBytes bytes);

  bool isLoaded() const { return prepared_.has_value(); }
  bool isSaving() const { return saving_; }
  const CropRect& crop() const;
  ProductCropCanvas* canvas() const { return canvas_; }

  void applySquare();
  void applyFull();
  void save();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void load();
  void showError();
  void refresh();
  QPushButton* frameButton(const QString& text, MaterialIcon glyph);

  ProductImageCodec& codec_;
  ImageBytes bytes_;
  std::optional<PreparedCropImage> prepared_;
  bool loadStarted_ = false;
  bool saving_ = false;
  QStackedLayout* middle_;
  PosSpinner* spinner_;
  QLabel* error_;
  ProductCropCanvas* canvas_;
  QPushButton* square_;
  QPushButton* full_;
  QPushButton* cancel_;
  QPushButton* confirm_;
};

}  // namespace tamberlo

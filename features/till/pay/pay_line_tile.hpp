#pragma once

#include <QPixmap>
#include <QRectF>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "domain/models/sale/cart_line.hpp"

namespace tamberlo {

class HttpClient;

// One cart line of the order sidebar: one row when dense, else a bordered
// tile with the product's thumbnail (the placeholder when it has none or
// its picture does not load). Drawn by itself: a long cart makes hundreds.
class PayLineTile : public QWidget {
  Q_OBJECT

 public:
  PayLineTile(const CartLine& line, std::optional<std::string> imageUrl, bool dense, HttpClient* images,
              QWidget* parent = nullptr);
  ~PayLineTile() override;

  // Whether the thumbnail shows a loaded picture.
  bool showsPicture() const { return !picture_.isNull(); }
  static std::string quantityText(double qty);

  // Where the tile (not dense) writes the name's lines and the quantity.
  struct TextBoxes {
    QRectF name;
    QRectF quantity;
  };
  TextBoxes textBoxes() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return QSize(60, sizeHint().height()); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void loadThumb(HttpClient& images, const std::string& url);

  bool dense_;
  QString name_;
  QString quantity_;
  QString amount_;
  QPixmap picture_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo

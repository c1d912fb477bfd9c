#pragma once

#include <QAbstractButton>
#include <functional>

#include "ui/images/shop_logo_source.hpp"

namespace tamberlo {

class ShopHeaderLogo;

// The tappable shop logo in the till's and the back-office hub's headers; a
// tap goes back to the sale screen.
class ShopHomeLogo : public QAbstractButton {
  Q_OBJECT

 public:
  ShopHomeLogo(ShopLogoSource source, std::function<void()> onTap, int size, double cornerRadius = 14,
               int logoSize = 24, QWidget* parent = nullptr);

  ShopHeaderLogo* logo() const { return logo_; }
  QSize sizeHint() const override { return QSize(side_, side_); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int side_;
  double radius_;
  bool hovered_ = false;
  ShopHeaderLogo* logo_;
};

}  // namespace tamberlo

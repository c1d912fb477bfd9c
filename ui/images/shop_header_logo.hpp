#pragma once

#include <QImage>
#include <QWidget>

#include "ui/images/shop_logo_source.hpp"

namespace tamberlo {

// The signed-in shop's own logo; the white storefront icon when the shop has
// none or the settings belong to another shop.
class ShopHeaderLogo : public QWidget {
  Q_OBJECT

 public:
  enum class Shows { logo, brokenLogo, storefront };

  ShopHeaderLogo(ShopLogoSource source, int size, QWidget* parent = nullptr);

  Shows shows() const { return shows_; }
  // Digits only; a leading "66" of a longer number becomes "0".
  static std::string normalizeShopCode(const std::string& text);

  QSize sizeHint() const override { return QSize(size_, size_); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  ShopLogoSource source_;
  int size_;
  Shows shows_ = Shows::storefront;
  QImage logo_;
};

}  // namespace tamberlo

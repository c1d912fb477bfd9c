#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

#include "domain/models/shop/shop_settings.hpp"

namespace tamberlo {

class AssetBundle;

// The shop's logo cropped to a rounded square with a soft shadow; without
// one the brand mark, and without that a storefront icon.
class ShopLogo : public QWidget {
  Q_OBJECT

 public:
  ShopLogo(const AssetBundle& assets, std::optional<ShopSettings::Bytes> logo, int size, QWidget* parent = nullptr);

  // 0.22 × size, kept within 8..16 px.
  static double cornerRadius(int size);

  void setLogo(std::optional<ShopSettings::Bytes> logo);
  bool showsShopLogo() const { return !logo_.isNull(); }
  bool showsBrandMark() const { return logo_.isNull() && !mark_.isNull(); }
  QSize sizeHint() const override { return QSize(size_, size_); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int size_;
  QImage logo_;
  QImage mark_;
};

}  // namespace tamberlo

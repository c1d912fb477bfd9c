#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "domain/models/shop/shop_settings.hpp"
#include "features/customer_display/customer_display_services.hpp"

class QLabel;

namespace tamberlo {

class MaterialIconView;
class ElidedLabel;
class LiveClock;
class ShopLogo;

// The display's top bar: logo, shop name and the two fixed lines, the
// member chip and the clock.
class HeaderBar : public QWidget {
  Q_OBJECT

 public:
  // "CD · SUNMI " + the build's version text.
  static QString versionLine();
  static constexpr int kChipMaxWidth = 260;

  explicit HeaderBar(CustomerDisplayServices& services, QWidget* parent = nullptr);

  void present(const std::string& shopName, const std::optional<ShopSettings::Bytes>& logo,
               const std::string& chipLabel, bool hasMember);
  ShopLogo* logo() const { return logo_; }
  QWidget* chip() const { return chip_; }
  ElidedLabel* shopName() const { return name_; }
  ElidedLabel* chipLabel() const { return chipLabel_; }
  bool chipIsWhite() const { return chipWhite_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ShopLogo* logo_;
  ElidedLabel* name_;
  QWidget* chip_;
  MaterialIconView* chipIcon_;
  ElidedLabel* chipLabel_;
  LiveClock* clock_;
  bool chipWhite_ = false;
};

}  // namespace tamberlo

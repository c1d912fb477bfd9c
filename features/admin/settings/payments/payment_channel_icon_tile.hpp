#pragma once

#include <QAbstractButton>
#include <string>

#include "domain/models/payments/payment_channel_icons.hpp"

namespace tamberlo {

// A channel icon: a round badge in the rows of the channel list, a square
// tile of the editor's icon grid (checkable, brand red when chosen).
class PaymentChannelIconTile : public QAbstractButton {
  Q_OBJECT

 public:
  enum class Shape { badge, tile };

  PaymentChannelIconTile(std::string iconKey, Shape shape, QWidget* parent = nullptr);

  // A badge drawn brand red while on, grey while off.
  void setActive(bool active);
  const std::string& iconKey() const { return iconKey_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string iconKey_;
  Shape shape_;
  bool active_ = true;
};

}  // namespace tamberlo

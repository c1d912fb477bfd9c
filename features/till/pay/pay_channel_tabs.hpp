#pragma once

#include <QScrollArea>
#include <functional>
#include <string>
#include <vector>

#include "domain/models/payments/payment_channel.hpp"

class QHBoxLayout;

namespace tamberlo {

// The strip of channel tiles: 52 high, tiles 96 wide, the current one
// filled with the brand colour. Never disabled: tapping the current tile
// again re-sends its QR.
class PayChannelTabs : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int kHeight = 52;
  static constexpr int kTileWidth = 96;

  explicit PayChannelTabs(std::function<void(const PaymentChannel&)> onSelect, QWidget* parent = nullptr);
  void show(const std::vector<PaymentChannel>& channels, const std::string& currentId);

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  std::function<void(const PaymentChannel&)> onSelect_;
  std::vector<PaymentChannel> channels_;
  std::string currentId_;
  QWidget* strip_;
  QHBoxLayout* row_;
};

}  // namespace tamberlo

#pragma once

#include <QImage>
#include <QWidget>
#include <chrono>
#include <vector>

#include "domain/models/shop/shop_settings.hpp"
#include "platform/async/scheduler.hpp"

class QLabel;

namespace tamberlo {

// The shop's own pictures while the customer shops, one every 5 s with a
// cross-fade, a counter from two pictures up, and a caption band.
class IdlePromoPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kPeriod{5000};
  static constexpr std::chrono::milliseconds kFade{450};

  IdlePromoPanel(Scheduler& scheduler, std::vector<ShopSettings::Bytes> pictures, QWidget* parent = nullptr);
  ~IdlePromoPanel() override;

  // A list of another length starts again at the first picture.
  void setPictures(std::vector<ShopSettings::Bytes> pictures);
  int position() const { return position_; }
  bool hasTimer() const { return !timer_.isCancelled(); }
  QLabel* counter() const { return counter_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void armTimer();
  void step();
  void fadeFrame();
  void refreshCounter();
  QImage pictureAt(int index) const;
  void paintCover(QPainter& painter, const QImage& picture, double opacity);

  Scheduler& scheduler_;
  std::vector<QImage> pictures_;
  int position_ = 0;
  int previous_ = -1;
  std::chrono::milliseconds fadeStart_{0};
  TimerHandle timer_;
  TimerHandle fadeTimer_;
  QLabel* counter_;
  QWidget* band_;
};

}  // namespace tamberlo

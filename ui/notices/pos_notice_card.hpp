#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "ui/notices/snack_bar.hpp"

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace tamberlo {

// The dark card of one notice: its text (scrolling when taller than the
// card), an optional "เลิกทำ" action and the close button.
class PosNoticeCard : public QWidget {
  Q_OBJECT

 public:
  struct Look {
    QColor background;
    double radius;
    int textSize;
  };
  // The host's look: 0xF220242A, radius 8, text 14.
  static Look hostLook();

  PosNoticeCard(const SnackBar& snackBar, Look look, std::function<void()> hide, QWidget* parent = nullptr);

  QLabel* content() const { return content_; }
  QPushButton* actionButton() const { return action_; }
  QToolButton* closeButton() const { return close_; }
  QWidget* surface() { return this; }
  QColor background() const { return background_; }
  bool isFrosted() const { return snackBar_.frosted; }
  // What the frosted card blurs: the page behind it.
  void setBackdrop(const QImage& behind);

  int heightForWidth(int width) const override;
  bool hasHeightForWidth() const override { return true; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SnackBar snackBar_;
  QColor background_;
  double radius_;
  QLabel* content_;
  QScrollArea* scroll_;
  QPushButton* action_ = nullptr;
  QToolButton* close_;
  QImage backdrop_;
};

}  // namespace tamberlo

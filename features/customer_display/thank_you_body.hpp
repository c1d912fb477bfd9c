#pragma once

#include <QWidget>

#include "features/customer_display/customer_display_services.hpp"
#include "services/bridge/customer_display_snapshot.hpp"

class QLabel;
class QVBoxLayout;

namespace tamberlo {

class ThankYouBadge;

// The thank-you screen: the pulsing heart, the title and the change box.
// A new snapshot only rewrites the texts, so the pulse runs on.
class ThankYouBody : public QWidget {
  Q_OBJECT

 public:
  ThankYouBody(CustomerDisplayServices& services, const CustomerDisplaySnapshot& snapshot, QWidget* parent = nullptr);

  void setSnapshot(const CustomerDisplaySnapshot& snapshot);
  ThankYouBadge* badge() const { return badge_; }
  // The share of its natural size the screen is drawn at.
  double fit() const { return fit_; }
  // It draws smaller rather than asking a short display for more room.
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyFit(double fit);

  ThankYouBadge* badge_;
  QLabel* title_;
  QWidget* changeBox_;
  QLabel* changeCaption_;
  QLabel* change_;
  QVBoxLayout* column_;
  QVBoxLayout* box_;
  double fit_ = 1;
};

}  // namespace tamberlo

#pragma once

#include <QWidget>

#include "features/customer_display/customer_display_services.hpp"
#include "services/bridge/customer_display_snapshot.hpp"

class QLabel;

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

 private:
  ThankYouBadge* badge_;
  QLabel* title_;
  QWidget* changeBox_;
  QLabel* change_;
};

}  // namespace tamberlo

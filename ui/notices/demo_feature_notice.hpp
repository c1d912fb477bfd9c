#pragma once

#include <QFrame>

namespace tamberlo {

// In place of a section the demo shop does not offer: what the demo shop can
// and cannot do.
class DemoFeatureNotice : public QFrame {
  Q_OBJECT

 public:
  explicit DemoFeatureNotice(const QString& featureTitle, QWidget* parent = nullptr);
};

}  // namespace tamberlo

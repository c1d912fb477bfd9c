#pragma once

#include "ui/frames/pos_workspace.hpp"

namespace tamberlo {

// A whole page the demo shop does not offer: a standard app bar with the
// padded back button and the feature title, and the demo feature notice.
class DemoRestrictedPage : public PosWorkspace {
  Q_OBJECT

 public:
  explicit DemoRestrictedPage(const QString& featureTitle, QWidget* parent = nullptr);
};

}  // namespace tamberlo

#pragma once

#include <functional>

class QWidget;

namespace tamberlo {

// The sale detail page as the flows it starts see it: where their dialogs
// and notices show, its busy flag, and whether it is still shown.
struct SaleDetailHost {
  QWidget* page = nullptr;
  std::function<void(bool busy)> setBusy;
  std::function<bool()> shown;
};

}  // namespace tamberlo

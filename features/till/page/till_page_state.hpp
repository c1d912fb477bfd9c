#pragma once

#include <memory>

#include "platform/async/scheduler.hpp"

namespace tamberlo {

class TillSearchField;

// What the till page shares with its keys, scans and life: the search
// field (also the wedge scanner's input), the query's debounce, whether the
// cashier is typing a search, and whether the page still stands.
struct TillPageState {
  TillSearchField* field = nullptr;
  TimerHandle queryTimer;
  bool typingMode = false;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace tamberlo

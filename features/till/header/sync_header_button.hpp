#pragma once

#include <functional>

#include "features/hub/till_shared_state.hpp"
#include "features/till/header/header_tool_button.hpp"
#include "features/till/header/sync_header_look.hpp"
#include "platform/async/future.hpp"
#include "platform/log/logger.hpp"

namespace tamberlo {

class MemorySaleQueue;

// The till header's sync tool: its dot and tooltip tell whether bills wait,
// whether a sync runs and when the last complete one ended; a press runs
// the given sync, except while one runs.
class SyncHeaderButton : public HeaderToolButton {
  Q_OBJECT

 public:
  SyncHeaderButton(Scheduler& scheduler, TillSharedState& shared, MemorySaleQueue& sales, Logger& logger,
                   std::function<Future<void>()> sync, int size, int iconSize, QWidget* parent = nullptr);

  const SyncHeaderLook& look() const { return look_; }

 private:
  void present();
  void onTap();

  TillSharedState& shared_;
  MemorySaleQueue& sales_;
  Logger& logger_;
  std::function<Future<void>()> sync_;
  SyncHeaderLook look_;
};

}  // namespace tamberlo

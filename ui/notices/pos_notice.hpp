#pragma once

#include <memory>

#include "ui/notices/pos_notice_messenger.hpp"

class QWidget;

namespace tamberlo {

// How a screen finds where its notices go: the nearest notice host, else
// the window's fallback presenter. The messenger returned stays safe to call
// after the page or host is gone (it then does nothing), so a screen may
// take it before an awaited step.
class PosNotice {
 public:
  // Throws StateError "No notice host or messenger" when there is neither.
  static std::shared_ptr<PosNoticeMessenger> of(const QWidget* context);
  static std::shared_ptr<PosNoticeMessenger> maybeOf(const QWidget* context);
};

}  // namespace tamberlo

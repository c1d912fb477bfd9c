#pragma once

#include <QString>
#include <chrono>

#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"

namespace tamberlo {

// A plain notice near `context` for `ms`; nothing when no host is near.
inline void showTillNotice(const QWidget* context, const QString& text, int ms = 4000) {
  if (auto messenger = PosNotice::maybeOf(context)) {
    messenger->showSnackBar(SnackBar::plain(text, std::chrono::milliseconds(ms)));
  }
}

}  // namespace tamberlo

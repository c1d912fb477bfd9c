/*
 * Posts a task that hides a widget, fills it and shows it again only if it was not hidden before.
 */
#include "ui/navigation/fill_after_push.hpp"

#include <QPointer>
#include <QWidget>

namespace tamberlo {

void fillAfterPush(QWidget* part, Scheduler& scheduler, std::function<void()> fill) {
  scheduler.post([part = QPointer<QWidget>(part), fill = std::move(fill)] {
    if (!part) return;
    const bool shown = !part->isHidden();
    part->hide();
    fill();
    if (shown) part->show();
  });
}

}  // namespace tamberlo

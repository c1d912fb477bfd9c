#pragma once

#include <functional>

#include "platform/async/scheduler.hpp"

class QWidget;

namespace tamberlo {

// A page's part that joins the page empty and is filled on the next turn,
// once the push has parented the page: a tree built before the push is
// styled again when the push reparents it, and one turn would do both. The
// part is hidden while `fill` runs, so its children show and lay out once,
// together. Nothing runs if the part is gone by then.
void fillAfterPush(QWidget* part, Scheduler& scheduler, std::function<void()> fill);

}  // namespace tamberlo

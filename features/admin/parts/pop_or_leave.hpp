#pragma once

#include <QWidget>
#include <functional>

#include "ui/navigation/pos_navigator.hpp"

namespace tamberlo {

// Back from a pushed page pops it, so the page below keeps its state; a
// page with none below (opened by its address) leaves by `leave`.
inline void popOrLeave(const QWidget* page, const std::function<void()>& leave) {
  PosNavigator* navigator = PosNavigator::of(page);
  if (navigator && navigator->canPop()) {
    navigator->maybePop();
  } else if (leave) {
    leave();
  }
}

}  // namespace tamberlo

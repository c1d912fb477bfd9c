#pragma once

#include "ui/controls/lazy_row_list.hpp"

namespace tamberlo {

// A lazy list of card rows: the cards keep their own gaps, so no divider is
// drawn between rows.
class CardRowList : public LazyRowList {
 public:
  using LazyRowList::LazyRowList;

 protected:
  void paintEvent(QPaintEvent*) override {}
};

}  // namespace tamberlo

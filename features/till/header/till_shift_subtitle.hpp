#pragma once

#include <QString>

#include "ui/text/elided_label.hpp"

namespace tamberlo {

class ShiftStore;

// The desktop header's subtitle: whether this till has a shift open, then
// the version. It follows every change of the shift store, so opening or
// closing a shift shows at once; without a store it reads as no shift.
class TillShiftSubtitle : public ElidedLabel {
  Q_OBJECT

 public:
  TillShiftSubtitle(ShiftStore* shifts, QString version, QWidget* parent = nullptr);

 private:
  void refresh();

  ShiftStore* shifts_;
  QString version_;
};

}  // namespace tamberlo

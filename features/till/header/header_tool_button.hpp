#pragma once

#include "features/till/header/header_status_icon.hpp"
#include "ui/controls/till_painted_button.hpp"

namespace tamberlo {

// A square tool of the till header (56 or 44 px, white outline on a faint
// white fill, radius 10) that carries a status icon.
class HeaderToolButton : public TillPaintedButton {
  Q_OBJECT

 public:
  HeaderToolButton(Scheduler& scheduler, const QString& key, int size, int iconSize, std::string icon, QColor dot,
                   const QString& dotKey, QWidget* parent = nullptr);

  HeaderStatusIcon* statusIcon() const { return icon_; }

 private:
  HeaderStatusIcon* icon_;
};

}  // namespace tamberlo

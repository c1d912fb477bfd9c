/*
 * Sets up a fixed square button with its status icon centred by a layout, as shared by the header
 * tools.
 */
#include "features/till/header/header_tool_button.hpp"

#include <QHBoxLayout>

namespace tamberlo {

HeaderToolButton::HeaderToolButton(Scheduler& scheduler, const QString& key, int size, int iconSize, std::string icon,
                                   QColor dot, const QString& dotKey, QWidget* parent)
    : TillPaintedButton("", "", {.look = TillPaintedButton::Look::translucent, .radius = 10}, parent),
      icon_(new HeaderStatusIcon(scheduler, std::move(icon), dot, dotKey, iconSize, this)) {
  setObjectName(key);
  setFixedSize(size, size);
  // Tapping the tool leaves the keyboard focus where it was, for instance in an input field.
  setFocusPolicy(Qt::NoFocus);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(icon_, 0, Qt::AlignCenter);
}

}  // namespace tamberlo

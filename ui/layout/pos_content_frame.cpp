#include "ui/layout/pos_content_frame.hpp"

#include <QEvent>

namespace tamberlo {

PosContentFrame::PosContentFrame(QWidget* child, std::optional<int> maxWidth, QWidget* parent)
    : QWidget(parent), child_(child), maxWidth_(maxWidth) {
  child->setParent(this);
}

void PosContentFrame::resizeEvent(QResizeEvent*) {
  const int w = maxWidth_ ? std::min(width(), *maxWidth_) : width();
  child_->setGeometry((width() - w) / 2, 0, w, height());
}

// The child's size hint changed: the scroll area around learns of it.
bool PosContentFrame::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) updateGeometry();
  return QWidget::event(event);
}

QSize PosContentFrame::sizeHint() const { return child_->sizeHint(); }

// A scroll area never squeezes the child below the height it needs.
QSize PosContentFrame::minimumSizeHint() const { return QSize(0, child_->minimumSizeHint().height()); }

}  // namespace tamberlo

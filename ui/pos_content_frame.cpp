/*
 * Centres one child at full height, its width capped at maxWidth when given: in a 1000 px frame
 * with a cap of 600 the child sits at x = 200.
 */
#include "ui/pos_content_frame.hpp"

namespace tamberlo {

PosContentFrame::PosContentFrame(QWidget* child, std::optional<int> maxWidth, QWidget* parent)
    : QWidget(parent), child_(child), maxWidth_(maxWidth) {
  child->setParent(this);
}

void PosContentFrame::resizeEvent(QResizeEvent*) {
  const int w = maxWidth_ ? std::min(width(), *maxWidth_) : width();
  child_->setGeometry((width() - w) / 2, 0, w, height());
}

QSize PosContentFrame::sizeHint() const { return child_->sizeHint(); }

}  // namespace tamberlo

/*
 * Puts a dialog's content in a frameless, see-through area that scrolls only up and down, with its
 * height fixed once, when it is built.
 */
#include "features/till/parts/till_dialog_scroll.hpp"

#include <QLayout>
#include <QScrollArea>
#include <algorithm>

#include "ui/layout/window_metrics_source.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {

QWidget* tillDialogScroll(QWidget* content, QWidget* context) {
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  if (content->objectName().isEmpty()) content->setObjectName("till_dialog_content");
  setPosScrollTransparent(scroll);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setWidget(content);
  // The content must already have a layout. Polishing and activating it first lets the size hint
  // below count its styled fonts and margins.
  content->ensurePolished();
  content->layout()->activate();
  // A window 800 high allows 580, while one 300 high still gets the floor of 120. Shorter content
  // keeps its own height.
  const int most = std::max(120, static_cast<int>(WindowMetricsSource::at(context).size.height()) - 220);
  scroll->setFixedHeight(std::min(most, content->sizeHint().height()));
  return scroll;
}

}  // namespace tamberlo

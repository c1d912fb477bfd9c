/*
 * Fills itself edge to edge with one child page and serves as a marker that code inside can find
 * by walking up its parents.
 */
#include "ui/frames/pos_embedded_workspace.hpp"

#include <QVBoxLayout>

namespace tamberlo {

PosEmbeddedWorkspace::PosEmbeddedWorkspace(QWidget* child, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
}

bool PosEmbeddedWorkspace::active(const QWidget* widget) {
  // The walk starts at the widget itself; null gives false.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (qobject_cast<const PosEmbeddedWorkspace*>(w)) return true;
  }
  return false;
}

}  // namespace tamberlo

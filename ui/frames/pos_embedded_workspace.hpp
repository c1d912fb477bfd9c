#pragma once

#include <QWidget>

namespace tamberlo {

// Marks a page shown inside the back-office hub's detail pane, so that a
// workspace page there does not build a second hub around itself.
class PosEmbeddedWorkspace : public QWidget {
  Q_OBJECT

 public:
  explicit PosEmbeddedWorkspace(QWidget* child, QWidget* parent = nullptr);

  // True when a PosEmbeddedWorkspace holds `widget`.
  static bool active(const QWidget* widget);
};

}  // namespace tamberlo

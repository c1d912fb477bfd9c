#pragma once

#include <QWidget>

namespace tamberlo {

// Wraps app-bar content so icon buttons (QToolButton) among it take the
// app bar's red 44 × 44 rounded-square look with white icons.
class PosAppBarActions : public QWidget {
  Q_OBJECT

 public:
  explicit PosAppBarActions(QWidget* child, QWidget* parent = nullptr);

  QWidget* child() const { return child_; }
  QSize sizeHint() const override;

 private:
  QWidget* child_;
};

}  // namespace tamberlo

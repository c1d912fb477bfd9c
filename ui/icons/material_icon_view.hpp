#pragma once

#include <QColor>
#include <QWidget>

#include "ui/icons/material_icons.hpp"

namespace tamberlo {

// One glyph of the icon font as a widget, `size` pixels square.
class MaterialIconView : public QWidget {
  Q_OBJECT

 public:
  MaterialIconView(MaterialIcon icon, const QColor& color, int size, QWidget* parent = nullptr);

  MaterialIcon icon() const { return icon_; }
  void setIcon(MaterialIcon icon);
  void setColor(const QColor& color);
  QSize sizeHint() const override { return QSize(size_, size_); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MaterialIcon icon_;
  QColor color_;
  int size_;
};

}  // namespace tamberlo

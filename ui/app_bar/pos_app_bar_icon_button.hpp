#pragma once

#include <QAbstractButton>
#include <QString>
#include <functional>

#include "ui/icons/material_icons.hpp"

namespace tamberlo {

// The red rounded-square icon button of the app bar: 44 × 44, holding a
// 36 × 36 brand-red square with the white icon.
class PosAppBarIconButton : public QAbstractButton {
  Q_OBJECT

 public:
  PosAppBarIconButton(MaterialIcon glyph, std::function<void()> onPressed, const QString& tooltip, int iconSize = 24,
                      QWidget* parent = nullptr);

  // Style sheet that gives icon buttons among app-bar actions the same look.
  static QString style();

  QSize sizeHint() const override { return QSize(44, 44); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  MaterialIcon glyph_;
  int iconSize_;
  bool hovered_ = false;
};

}  // namespace tamberlo

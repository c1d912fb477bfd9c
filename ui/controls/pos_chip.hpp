#pragma once

#include <QAbstractButton>
#include <optional>

#include "ui/icons/material_icons.hpp"

namespace tamberlo {

class ElidedLabel;

// A chip: an optional icon and a label on a white rounded pill with a thin
// border, pale red when selected.
class PosChip : public QAbstractButton {
  Q_OBJECT

 public:
  PosChip(const QString& label, std::optional<MaterialIcon> icon = std::nullopt, QColor iconColor = QColor(),
          int maxLines = 0, QWidget* parent = nullptr);

  ElidedLabel* label() const { return label_; }
  std::optional<MaterialIcon> glyph() const { return icon_; }
  // Another icon (or none) in front of the label; the chip's size follows.
  void setGlyph(std::optional<MaterialIcon> icon);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int iconSpace() const;
  void placeLabel();

  std::optional<MaterialIcon> icon_;
  QColor iconColor_;
  ElidedLabel* label_;
};

}  // namespace tamberlo

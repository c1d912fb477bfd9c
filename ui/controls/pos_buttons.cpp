#include "ui/controls/pos_buttons.hpp"

#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

const char* kindName(PosButtonKind kind) {
  switch (kind) {
    case PosButtonKind::filled:
      return "filled";
    case PosButtonKind::outlined:
      return "outlined";
    case PosButtonKind::text:
      return "text";
    case PosButtonKind::elevated:
      return "elevated";
    case PosButtonKind::chip:
      return "chip";
  }
  return "filled";
}

void repolish(QWidget* widget) {
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

}  // namespace

void setPosButtonKind(QAbstractButton* button, PosButtonKind kind) {
  button->setProperty("posKind", kindName(kind));
  button->setCursor(Qt::PointingHandCursor);
  repolish(button);
}

QPushButton* makePosButton(PosButtonKind kind, const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setCheckable(kind == PosButtonKind::chip);
  setPosButtonKind(button, kind);
  return button;
}

void setFilledButtonColor(QPushButton* button, const QColor& color) {
  setPosButtonKind(button, PosButtonKind::filled);
  if (PosTheme::primaryButtonBackground(true, color, QRectF(0, 0, 1, 1))) {
    button->setStyleSheet({});
  } else {
    button->setStyleSheet(QString("QPushButton { background: %1; } QPushButton:disabled { background: #E6EBF1; }")
                              .arg(color.name(QColor::HexArgb)));
  }
  repolish(button);
}

void setPosButtonDanger(QAbstractButton* button) {
  button->setProperty("posTone", "danger");
  repolish(button);
}

QToolButton* makePosIconButton(const QIcon& icon, const QString& tooltip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setIcon(icon);
  button->setIconSize(QSize(24, 24));
  button->setToolTip(tooltip);
  button->setProperty("posKind", "icon");
  button->setCursor(Qt::PointingHandCursor);
  repolish(button);
  return button;
}

}  // namespace tamberlo

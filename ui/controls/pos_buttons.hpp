#pragma once

#include <QColor>
#include <QString>

class QAbstractButton;
class QPushButton;
class QToolButton;
class QIcon;
class QWidget;

namespace tamberlo {

// The button kinds of the theme; the style sheet draws each.
enum class PosButtonKind { filled, outlined, text, elevated, chip };

void setPosButtonKind(QAbstractButton* button, PosButtonKind kind);
QPushButton* makePosButton(PosButtonKind kind, const QString& text, QWidget* parent = nullptr);

// A filled button in a colour of its own: a brand red keeps the gradient,
// any other colour stays flat; disabled is always the flat disabled look.
void setFilledButtonColor(QPushButton* button, const QColor& color);

// A destructive action (delete, void, revoke) on a text or outlined button:
// the theme draws its text, and an outlined button's border, in the danger
// red while it is enabled; a disabled one keeps the theme's disabled look.
void setPosButtonDanger(QAbstractButton* button);

// A plain themed icon button (44 × 44, ink icon).
QToolButton* makePosIconButton(const QIcon& icon, const QString& tooltip, QWidget* parent = nullptr);

}  // namespace tamberlo

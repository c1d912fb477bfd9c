#pragma once

#include <QColor>
#include <QRgb>
#include <QString>
#include <optional>

#include "ui/icons/material_icons.hpp"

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

// A checkable choice among a few (a segment): checked, it is drawn in the
// brand's pale fill with a brand border and text.
void setPosButtonSegment(QAbstractButton* button);

// A button whose label starts at its left edge, after the given room, as a
// row of a list does.
void setPosButtonAlignLeft(QPushButton* button, std::optional<int> leftPadding = std::nullopt);

// A light, see-through button for a brand red header or panel.
void setPosButtonOnBrand(QPushButton* button);

// The keys of the customer display's red page: strong (white, red text),
// plain (see-through white), outline (a white ring), link (white text
// only), and the two states of a choice chip.
enum class PosDisplayKey { strong, plain, outline, link, chip, chipSelected };
void setPosDisplayKey(QPushButton* button, PosDisplayKey kind, int fontSize = 26);

// A white, bordered button laid out as a row of a form: its label starts at
// the left, in ink.
void setPosButtonRow(QPushButton* button);

// A chip in a colour of its own (a filter by state): white with a line
// border, or, selected, a tint of the colour with a 2-pixel border in it.
void setPosButtonTint(QPushButton* button, const QColor& color, bool selected);

// A text button on a pale blue box, its label at the left: a link that
// opens a page outside the program.
void setPosButtonInfoLink(QPushButton* button);

// A large white tile button with a layout of its own inside (an icon and
// texts): a line border, pale brand red under the pointer.
void setPosButtonTile(QPushButton* button);

// A button that shows a picked value (a date, a time) as a field does: the
// value at the left inside a thin line border.
void setPosButtonField(QPushButton* button);

// A borderless button showing a glyph of the icon font in a colour and size
// of its own (the theme's disabled grey while disabled).
void setPosGlyphButton(QToolButton* button, MaterialIcon icon, QRgb color, int size);

// A menu button (its icon the caller's): no menu arrow.
void setPosMenuButton(QToolButton* button);

// A round, dark see-through button laid over a picture.
void setPosButtonOnPicture(QToolButton* button);

// A small caption button laid over a map or picture (a credit line).
void setPosButtonOverlay(QPushButton* button);

// A plain themed icon button (44 × 44, ink icon).
QToolButton* makePosIconButton(const QIcon& icon, const QString& tooltip, QWidget* parent = nullptr);

// An outlined button 40 high instead of 48, to stand in a row with a 40
// high chip; its border stays whole at that height. A width, when given,
// holds against the style's own minimum.
void setPosButtonCompact(QPushButton* button, std::optional<int> width = std::nullopt);

// A text button that opens and closes the section under it: an arrow after
// its label points down while the section is closed and up while open.
void setPosButtonExpander(QPushButton* button, bool open);

// An icon button smaller than 44 (a remove icon inside a row): a `side`
// square with the icon of `iconSide` at its centre.
void setPosIconButtonSide(QToolButton* button, int side, int iconSide);

}  // namespace tamberlo

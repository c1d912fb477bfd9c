/*
 * Styles buttons in two ways. Some helpers set dynamic properties such as posKind, posTone and
 * posSize for style rules to match, and then repolish, because Qt does not re-evaluate property
 * selectors by itself. Others give the button a style sheet of its own, which Qt applies without a
 * repolish. A button holds one such sheet, so a later helper that sets one replaces the earlier
 * helper's sheet, while properties of different names add up.
 */
#include "ui/controls/pos_buttons.hpp"

#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "ui/icons/material_icons.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// These strings are the posKind values that style rules match, so renaming one means changing
// those rules too. The return after the switch covers a value that matches no case.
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

// Unpolish must come first, so that polish starts without the styling of the old property values.
void repolish(QWidget* widget) {
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

QString displayKeySheet(PosDisplayKey kind) {
  // name() writes #rrggbb without alpha, a form the sheet accepts.
  const QString red = QColor::fromRgba(pos_colors::kSignalRed).name();
  switch (kind) {
    case PosDisplayKey::strong:
      return "QPushButton { background: white; color: " + red +
             "; border: none; border-radius: 12px; font-weight: 800; }"
             " QPushButton:disabled { background: rgba(255,255,255,0.35); }";
    // The translucent white fill lets the surface behind show through, lighter still while
    // pressed.
    case PosDisplayKey::plain:
      return "QPushButton { background: rgba(255,255,255,0.18); color: white; border: none; border-radius: 12px; "
             "font-weight: 700; } QPushButton:pressed { background: rgba(255,255,255,0.32); }"
             "QPushButton:disabled { color: rgba(255,255,255,0.45); }";
    case PosDisplayKey::outline:
      return "QPushButton { background: transparent; color: white; border: 2px solid white; border-radius: 12px; "
             "font-weight: 700; } QPushButton:disabled { color: rgba(255,255,255,0.45); "
             "border-color: rgba(255,255,255,0.45); }";
    case PosDisplayKey::link:
      return "QPushButton { color: white; background: transparent; border: none; font-weight: 700; }"
             " QPushButton:disabled { color: rgba(255,255,255,0.45); }";
    case PosDisplayKey::chip:
      return "QPushButton { background: rgba(255,255,255,0.18); color: white; border: 1px solid white; "
             "border-radius: 20px; font-weight: 600; }"
             "QPushButton:disabled { color: rgba(255,255,255,0.45); border-color: rgba(255,255,255,0.45); }";
    case PosDisplayKey::chipSelected:
      return "QPushButton { background: white; color: " + red +
             "; border: none; border-radius: 20px; font-weight: 800; } QPushButton:disabled { color: " +
             QColor::fromRgba(pos_colors::kSignalRedFaded).name() + "; }";
  }
  // For a value outside the cases the sheet is empty, and setPosDisplayKey() then adds just the
  // font size.
  return {};
}

}  // namespace

// Sets the look but not whether the button can be checked; makePosButton() does that for chips.
// Turning an existing button into a chip needs setCheckable(true) as well.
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
  // The 1 × 1 rectangle is a probe: what counts is whether the theme has a background for this
  // colour. If so, the button's own sheet is cleared, which also removes a flat colour from an
  // earlier call.
  if (PosTheme::primaryButtonBackground(true, color, QRectF(0, 0, 1, 1))) {
    button->setStyleSheet({});
  } else {
    // HexArgb keeps the alpha, as #AARRGGBB: a half-transparent pure red becomes #80ff0000.
    button->setStyleSheet(QString("QPushButton { background: %1; } QPushButton:disabled { background: #E6EBF1; }")
                              .arg(color.name(QColor::HexArgb)));
  }
  repolish(button);
}

// Shares posTone with setPosButtonOnBrand(), so a button has one tone and the later call wins.
void setPosButtonDanger(QAbstractButton* button) {
  button->setProperty("posTone", "danger");
  repolish(button);
}

void setPosButtonSegment(QAbstractButton* button) {
  // A segment must be checkable to hold its selected state; grouping the segments is left to the
  // caller.
  button->setCheckable(true);
  button->setProperty("posSegment", true);
  repolish(button);
}

// Bare declarations without a selector apply to the button itself. A padding of 12 gives
// "text-align: left; padding-left: 12px;", and no padding leaves that part to other rules.
void setPosButtonAlignLeft(QPushButton* button, std::optional<int> leftPadding) {
  const QString padding = leftPadding ? QString(" padding-left: %1px;").arg(*leftPadding) : QString();
  button->setStyleSheet("text-align: left;" + padding);
}

void setPosButtonOnBrand(QPushButton* button) {
  button->setProperty("posTone", "onBrand");
  button->setCursor(Qt::PointingHandCursor);
  repolish(button);
}

// The added rule has the same selector as the first and sets another property, so the two combine.
// The size is in pixels, not points.
void setPosDisplayKey(QPushButton* button, PosDisplayKey kind, int fontSize) {
  // The size joins the sheet: a sheet's font wins over the widget's own.
  button->setStyleSheet(displayKeySheet(kind) + QString(" QPushButton { font-size: %1px; }").arg(fontSize));
}

void setPosButtonRow(QPushButton* button) {
  using namespace pos_colors;
  // The plain rule matches a disabled button too; the :disabled rule is more specific and
  // overrides its fill and text, while border and padding stay.
  button->setStyleSheet(
      QString("QPushButton { text-align: left; background: %1; border: 1px solid %2; border-radius: 10px; "
              "padding: 6px 12px; color: %3; font-size: 15px; }"
              " QPushButton:disabled { background: %4; color: %5; }")
          .arg(QColor::fromRgba(kWhite).name(), QColor::fromRgba(kLine).name(), QColor::fromRgba(kInk).name(),
               QColor::fromRgba(kDisabledFill).name(), QColor::fromRgba(kSlateDisabled).name()));
}

void setPosButtonTint(QPushButton* button, const QColor& color, bool selected) {
  using namespace pos_colors;
  // Alpha 30 on the scale to 255 is about 12%: the colour (200, 30, 40) gives rgba(200,30,40,30).
  const QString tint = QString("rgba(%1,%2,%3,30)").arg(color.red()).arg(color.green()).arg(color.blue());
  // Each arg() fills the lowest placeholder still left, so the calls must follow the order %1 to
  // %7. Selection shows in three places: the tinted fill, a border of 2 instead of 1, and the
  // border's colour.
  button->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: %3px solid %4; border-radius: 12px;"
                                " padding: 6px 14px; font-size: 14px; font-weight: 700; min-width: 64px; }"
                                " QPushButton:disabled { background: %5; color: %6; border-color: %7; }")
                            .arg(selected ? tint : QColor::fromRgba(kWhite).name())
                            .arg(color.name())
                            .arg(selected ? 2 : 1)
                            .arg(selected ? color.name() : QColor::fromRgba(kLine).name())
                            .arg(QColor::fromRgba(kDisabledFill).name(), QColor::fromRgba(kSlateDisabled).name(),
                                 QColor::fromRgba(kLine).name()));
}

void setPosButtonInfoLink(QPushButton* button) {
  using namespace pos_colors;
  // The disabled colours are given here because the info colours would otherwise stay on a
  // disabled link.
  button->setStyleSheet(QString("QPushButton { background: %1; color: %2; border-radius: 10px; padding: 8px 10px; "
                                "font-size: 13px; text-align: left; }"
                                " QPushButton:disabled { background: %3; color: %4; }")
                            .arg(QColor::fromRgba(kInfoPale).name(), QColor::fromRgba(kInfo).name(),
                                 QColor::fromRgba(kDisabledFill).name(), QColor::fromRgba(kSlateDisabled).name()));
}

void setPosButtonTile(QPushButton* button) {
  using namespace pos_colors;
  button->setCursor(Qt::PointingHandCursor);
  // Hover and disabled rules are equally specific, so the later one wins: with :disabled last, a
  // disabled tile does not light up under the pointer.
  button->setStyleSheet(
      QString("QPushButton { background: %1; border: 1px solid %2; border-radius: 14px; text-align: left; }"
              "QPushButton:hover { background: %3; }"
              "QPushButton:disabled { background: %4; }")
          .arg(QColor::fromRgba(kWhite).name(), QColor::fromRgba(kLine).name(), QColor::fromRgba(kBrandPale).name(),
               QColor::fromRgba(kDisabledFill).name()));
}

void setPosButtonField(QPushButton* button) {
  using namespace pos_colors;
  // No fill is set for the enabled state, which leaves it to other rules in force.
  button->setStyleSheet(
      QString("QPushButton { text-align: left; padding: 0 12px; border: 1px solid %1; border-radius: 10px; }"
              " QPushButton:disabled { background: %2; color: %3; }")
          .arg(QColor::fromRgba(kLine).name(), QColor::fromRgba(kDisabledFill).name(),
               QColor::fromRgba(kSlateDisabled).name()));
}

void setPosGlyphButton(QToolButton* button, MaterialIcon icon, QRgb color, int size) {
  button->setStyleSheet("QToolButton { border: none; }");
  // Drawn at the size it is shown, so the glyph is not scaled. fromRgba() keeps the colour's
  // alpha, which the plain QColor constructor for a QRgb ignores.
  button->setIcon(materialIcon(icon, QColor::fromRgba(color), size));
  button->setIconSize({size, size});
}

void setPosMenuButton(QToolButton* button) {
  // Removes the small arrow Qt draws on a tool button with a menu, and the space it takes.
  button->setStyleSheet(
      "QToolButton { font-size: 20px; padding: 2px 4px; }"
      " QToolButton::menu-indicator { image: none; width: 0; }");
}

void setPosButtonOnPicture(QToolButton* button) {
  // Disabling fades the text alone; the dark fill that keeps it legible over a picture stays.
  button->setStyleSheet(
      "QToolButton { background: rgba(0,0,0,0.55); color: white; border-radius: 14px; font-weight: 700; }"
      " QToolButton:disabled { color: rgba(255,255,255,0.45); }");
}

void setPosButtonOverlay(QPushButton* button) {
  // The zero minimum height overrides one from a more general rule, so the button can shrink to
  // its small text.
  button->setStyleSheet(
      QString("QPushButton { background: rgba(255, 255, 255, 200); color: %1; font-size: 11px; "
              "padding: 2px 6px; border-radius: 0; min-height: 0; }"
              " QPushButton:disabled { color: %2; }")
          .arg(QColor::fromRgba(pos_colors::kInk).name(), QColor::fromRgba(pos_colors::kSlateDisabled).name()));
}

QToolButton* makePosIconButton(const QIcon& icon, const QString& tooltip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setIcon(icon);
  button->setIconSize(QSize(24, 24));
  button->setToolTip(tooltip);
  // "icon" has no case in kindName(), so the property is set directly instead of through
  // setPosButtonKind().
  button->setProperty("posKind", "icon");
  button->setCursor(Qt::PointingHandCursor);
  repolish(button);
  return button;
}

void setPosButtonCompact(QPushButton* button, std::optional<int> width) {
  button->setProperty("posSize", "compact");
  // A width in the button's own rule: the theme's polish, run again on every
  // move to another parent, would undo a plain fixed width.
  if (width) {
    // Style sheet widths measure the content without padding and border, so a total of 120 becomes
    // 120 - 28 = 92. The width asked for must exceed 28.
    constexpr int kSides = 2 * 13 + 2;  // the compact padding and border
    button->setStyleSheet(QString("QPushButton { min-width: %1px; max-width: %1px; }").arg(*width - kSides));
  }
  repolish(button);
  // Set after the repolish, since polishing can itself write size limits.
  button->setFixedHeight(40);
}

// Shows the state it is given and does not track it, so call it again each time the section opens
// or closes.
void setPosButtonExpander(QPushButton* button, bool open) {
  button->setIcon(materialIcon(open ? MaterialIcon("expand_less") : MaterialIcon("expand_more"),
                               pos_colors::color(pos_colors::kBrand), 20));
  button->setIconSize(QSize(20, 20));
  button->setLayoutDirection(Qt::RightToLeft);  // the arrow after the label
}

// The clickable square and the glyph are sized apart: side 40 with an icon of 20 leaves 10 around
// it.
void setPosIconButtonSide(QToolButton* button, int side, int iconSide) {
  button->setProperty("posSize", "compact");
  button->setIconSize(QSize(iconSide, iconSide));
  button->setFixedSize(side, side);
  repolish(button);
}

}  // namespace tamberlo

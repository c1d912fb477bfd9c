/*
 * Gives the application its look and hands out matching text styles, gradients and a notice width.
 * The palette, style sheet and base font are built together in light() and installed by apply();
 * the sheet's rules win over the palette and font on the controls they select. Text styles go
 * through thai(), and the role styles take size and weight from one table. Nothing is kept between
 * calls, so each result is a new value. The brand reds of the filled button stand both in the
 * sheet and in buttonGradient(), so a change of colour has to be made in both.
 */
#include "ui/theme/pos_theme.hpp"

#include <QApplication>
#include <QStyleFactory>
#include <algorithm>

#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_fonts.hpp"

namespace tamberlo {
namespace {

using namespace pos_colors;

// The size is in pixels, as it ends up in PosTextStyle::pixelSize; the weight is on QFont's scale,
// where 400 is normal and 500 medium.
struct RoleType {
  int size;
  int weight;
};

// The switch has no default label, so a compiler can warn when a role is added to PosTextRole
// without a row here.
RoleType roleType(PosTextRole role) {
  switch (role) {
    case PosTextRole::displayLarge:
      return {57, 400};
    case PosTextRole::displayMedium:
      return {45, 400};
    case PosTextRole::displaySmall:
      return {36, 400};
    case PosTextRole::headlineLarge:
      return {32, 400};
    case PosTextRole::headlineMedium:
      return {28, 400};
    case PosTextRole::headlineSmall:
      return {24, 400};
    case PosTextRole::titleLarge:
      return {22, 400};
    case PosTextRole::titleMedium:
      return {16, 500};
    case PosTextRole::titleSmall:
      return {14, 500};
    case PosTextRole::bodyLarge:
      return {16, 400};
    case PosTextRole::bodyMedium:
      return {14, 400};
    case PosTextRole::bodySmall:
      return {12, 400};
    case PosTextRole::labelLarge:
      return {14, 500};
    case PosTextRole::labelMedium:
      return {12, 500};
    case PosTextRole::labelSmall:
      return {11, 500};
  }
  // Reached only by a value that is none of the enumerators, such as a cast integer; it gets the
  // same size and weight as bodyMedium.
  return {14, 400};
}

// Decides which roles carry a colour in textStyle(). For headlines, titles and labels the answer
// is false, the colour stays absent and applyTo() leaves the widget's own alone. A role added to
// the enum also lands on false, without a compiler warning, because of the default label.
bool isBodyOrDisplay(PosTextRole role) {
  switch (role) {
    case PosTextRole::displayLarge:
    case PosTextRole::displayMedium:
    case PosTextRole::displaySmall:
    case PosTextRole::bodyLarge:
    case PosTextRole::bodyMedium:
    case PosTextRole::bodySmall:
      return true;
    default:
      return false;
  }
}

// Covers what the style sheet doesn't select. Roles not set here keep what a default-constructed
// QPalette gives them.
QPalette lightPalette() {
  QPalette p;
  // Fills one role in all three colour groups. Active and Inactive share a colour, so a window
  // that loses focus keeps its look. A role given the same colour twice, such as Window, looks the
  // same when disabled.
  const auto set = [&p](QPalette::ColorRole role, QRgb active, QRgb disabled) {
    p.setColor(QPalette::Active, role, color(active));
    p.setColor(QPalette::Inactive, role, color(active));
    p.setColor(QPalette::Disabled, role, color(disabled));
  };
  set(QPalette::Window, kPage, kPage);
  set(QPalette::WindowText, kInk, kSlateDisabled);
  set(QPalette::Base, kWhite, kDisabledFill);
  set(QPalette::AlternateBase, kTableHeading, kTableHeading);
  set(QPalette::Text, kInk, kSlateDisabled);
  set(QPalette::Button, kWhite, kDisabledFill);
  set(QPalette::ButtonText, kInk, kSlateDisabled);
  set(QPalette::BrightText, kWhite, kWhite);
  set(QPalette::Highlight, kBrand, kDisabledFill);
  set(QPalette::HighlightedText, kWhite, kSlateDisabled);
  set(QPalette::PlaceholderText, kSlate, kSlateDisabled);
  set(QPalette::Link, kBrand, kSlateDisabled);
  set(QPalette::ToolTipBase, kWhite, kWhite);
  set(QPalette::ToolTipText, kInk, kInk);
  set(QPalette::Light, kWhite, kWhite);
  set(QPalette::Midlight, kLine, kLine);
  set(QPalette::Mid, kLine, kLine);
  set(QPalette::Dark, kSlate, kSlate);
  return p;
}

// Sizes are the theme's: the sheet pads each control so its outer box meets
// the minimum (filled 48 high, icon and text buttons 44, inputs 48).
const char* kStyleSheet = R"(
QPushButton[posKind="filled"] {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #D51D42, stop:0.45 #C51436, stop:1 #A90D2D);
  color: #FFFFFF; border: 2px solid transparent; border-radius: 14px;
  padding: 10px 16px; min-height: 24px; min-width: 8px; font-size: 16px; font-weight: 700;
}
QPushButton[posKind="filled"]:focus { border-color: #172139; }
QPushButton[posKind="filled"]:disabled { background: #E6EBF1; color: #536174; border-color: transparent; }
QPushButton[posKind="outlined"] {
  background: #FFFFFF; color: #172139; border: 1px solid #DCE2EB; border-radius: 14px;
  padding: 13px 17px; min-height: 20px; min-width: 8px; font-size: 14px; font-weight: 800;
}
QPushButton[posKind="outlined"]:focus { border: 2px solid #C51436; padding: 12px 16px; }
QPushButton[posKind="outlined"]:disabled { background: #E6EBF1; color: #536174; }
QPushButton[posKind="outlined"][posSize="compact"] { padding: 9px 13px; }
QPushButton[posKind="outlined"][posSize="compact"]:focus { padding: 8px 12px; }
QPushButton[posKind="text"] {
  background: transparent; color: #C51436; border: none; border-radius: 14px;
  padding: 10px 12px; min-height: 24px; min-width: 20px; font-size: 14px; font-weight: 700;
}
QPushButton[posKind="text"]:hover { background: rgba(197, 20, 54, 20); }
QPushButton[posKind="text"]:disabled { color: #536174; }
QPushButton[posKind="elevated"] {
  background: #FFFFFF; color: #C51436; border: 1px solid rgba(197, 20, 54, 56); border-radius: 14px;
  padding: 10px 18px; min-height: 20px; font-size: 15px; font-weight: 700;
}
QPushButton[posKind="elevated"]:disabled { background: #E6EBF1; color: #536174; }
QPushButton[posKind="text"][posTone="danger"]:enabled { color: #B42318; }
QPushButton[posKind="outlined"][posTone="danger"]:enabled { color: #B42318; border-color: #B42318; }
QPushButton[posSegment="true"]:checked { background: #FFF0F3; color: #C51436; border: 2px solid #C51436; }
QPushButton[posSegment="true"]:checked:disabled { background: #E6EBF1; color: #536174; border-color: #DCE2EB; }
QPushButton[posTone="onBrand"] {
  color: white; background: rgba(255,255,255,46); border: 1px solid rgba(255,255,255,150);
  border-radius: 12px; padding: 8px 14px;
}
QPushButton[posTone="onBrand"]:hover { background: rgba(255,255,255,70); }
QPushButton[posTone="onBrand"]:disabled { color: rgba(255,255,255,120); background: rgba(255,255,255,20); }
QPushButton[posKind="chip"] {
  background: #FFFFFF; color: #172139; border: 1px solid #DCE2EB; border-radius: 14px;
  padding: 5px 12px; min-height: 20px; font-size: 14px; font-weight: 600;
}
QPushButton[posKind="chip"]:checked { background: #FFF0F3; }
QPushButton[posKind="chip"]:focus { border-color: #C51436; }
QToolButton[posKind="icon"] {
  background: transparent; color: #172139; border: none; border-radius: 14px;
  padding: 10px; min-width: 24px; min-height: 24px;
}
QToolButton[posKind="icon"]:hover { background: rgba(23, 33, 57, 20); }
QToolButton[posKind="icon"][posSize="compact"] { padding: 0px; min-width: 0px; min-height: 0px; border-radius: 10px; }
QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox, QComboBox {
  background: #FFFFFF; color: #172139; border: 1px solid #DCE2EB; border-radius: 14px;
  padding: 11px 13px; min-height: 24px; selection-background-color: #C51436; selection-color: #FFFFFF;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus {
  border: 2px solid #C51436; padding: 10px 12px;
}
QLineEdit[posSize="compact"] { padding: 4px 8px; min-height: 0px; border-radius: 10px; }
QLineEdit[posSize="compact"]:focus { padding: 3px 7px; }
QLineEdit[posError="true"], QPlainTextEdit[posError="true"] { border: 1.5px solid #9F1239; }
QLineEdit[posError="true"]:focus, QPlainTextEdit[posError="true"]:focus { border: 2px solid #9F1239; }
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled {
  background: #E6EBF1; color: #536174;
}
QComboBox::drop-down { border: none; width: 32px; }
QComboBox QAbstractItemView { background: #FFFFFF; border: 1px solid #DCE2EB; selection-background-color: #FFF0F3; selection-color: #A20F2D; }
QFrame[posKind="card"] { background: #FFFFFF; border: 1px solid #DCE2EB; border-radius: 18px; }
QFrame[posKind="divider"] { background: #DCE2EB; border: none; min-height: 1px; max-height: 1px; }
QTableView { background: #FFFFFF; color: #172139; gridline-color: #DCE2EB; border: 1px solid #DCE2EB; }
QHeaderView::section {
  background: #F7F9FC; color: #172139; font-size: 14px; font-weight: 700;
  border: none; border-bottom: 1px solid #DCE2EB; padding: 0 16px; min-height: 44px;
}
QMenu { background: #FFFFFF; color: #172139; border: 1px solid #DCE2EB; padding: 6px 0; }
QMenu::item { padding: 10px 20px 10px 12px; }
QMenu::item:selected { background: #FFF0F3; color: #A20F2D; }
QToolTip { background: #172139; color: #FFFFFF; border: none; padding: 4px 8px; }
)";

}  // namespace

PosThemeData PosTheme::light() {
  PosThemeData theme;
  theme.palette = lightPalette();
  theme.styleSheet = QString::fromUtf8(kStyleSheet);
  theme.font = posFont(14);
  return theme;
}

void PosTheme::apply(QApplication& app) {
  // create() returns null when the style isn't available, and the application then keeps the style
  // it has. setStyle() takes ownership of the new one.
  if (QStyle* fusion = QStyleFactory::create("Fusion")) app.setStyle(fusion);
  const PosThemeData theme = light();
  app.setPalette(theme.palette);
  app.setFont(theme.font);
  // The sheet goes on last, over the style, palette and font already in place: a filled button,
  // for instance, takes 16 px at weight 700 from its rule, not the 14 px application font.
  app.setStyleSheet(theme.styleSheet);
}

PosTextStyle PosTheme::thai(std::optional<QColor> color, std::optional<int> pixelSize, int weight,
                            std::optional<double> lineHeight) {
  // Aggregate initialisation goes by position, so this order must follow the order of the fields
  // in PosTextStyle.
  return PosTextStyle{color, pixelSize, weight, lineHeight};
}

// For example, bodySmall gives 12 px at weight 400 in ink, while titleMedium gives 16 px at weight
// 500 with no colour. Line height stays absent for every role.
PosTextStyle PosTheme::textStyle(PosTextRole role) {
  const RoleType roleStyle = roleType(role);
  std::optional<QColor> c;
  if (isBodyOrDisplay(role)) c = color(kInk);
  return thai(c, roleStyle.size, roleStyle.weight);
}

PosTextStyle PosTheme::appBarTitle() { return thai(color(kInk), 20, 700); }
// The 1.4 only travels with the style: font() and applyTo() don't read it, so code that lays out
// the text has to use lineHeight itself.
PosTextStyle PosTheme::listTileTitle() { return thai(color(kInk), 15, 600, 1.4); }
PosTextStyle PosTheme::listTileSubtitle() { return thai(color(kSlate), 13, 400, 1.4); }

// The gradient runs in the coordinates of the rectangle, so pass the one being painted, in the
// painter's own system. For a 200 by 48 rectangle at the origin it goes from (0, 0) to (200, 48),
// with the middle stop at (90, 21.6). The stops equal those of the sheet's filled button, so
// painted and styled buttons match.
QLinearGradient PosTheme::buttonGradient(const QRectF& rect) {
  QLinearGradient g(rect.topLeft(), rect.bottomRight());
  g.setColorAt(0, color(0xFFD51D42));
  g.setColorAt(0.45, color(0xFFC51436));
  g.setColorAt(1, color(0xFFA90D2D));
  return g;
}

// Starts and passes through the same reds as the button gradient, but reaches the middle one
// slightly earlier and ends darker.
QLinearGradient PosTheme::headerGradient(const QRectF& rect) {
  QLinearGradient g(rect.topLeft(), rect.bottomRight());
  g.setColorAt(0, color(0xFFD51D42));
  g.setColorAt(0.42, color(0xFFC51436));
  g.setColorAt(1, color(0xFF980C29));
  return g;
}

std::optional<QBrush> PosTheme::primaryButtonBackground(bool enabled, std::optional<QColor> ownBackground,
                                                        const QRectF& rect) {
  if (!enabled) return std::nullopt;
  // A button without a background of its own counts as brand red and so gets the gradient.
  const QRgb resolved = ownBackground ? ownBackground->rgba() : kBrand;
  // The comparison covers all four channels, alpha included: the same red at another opacity gets
  // no gradient. Either of the two brand reds is accepted, and both lead to the same gradient.
  if (resolved != kBrand && resolved != kBrandAlt) return std::nullopt;
  return QBrush(buttonGradient(rect));
}

// A window 300 wide gives 276, one of 344 or more gives 320, and one of 20 gives 1 instead of -4,
// so the width is always positive.
double PosTheme::snackBarWidth(double windowWidth) { return std::clamp(windowWidth - 24, 1.0, 320.0); }

}  // namespace tamberlo

/*
 * Styles widgets by building Qt style sheets from look values and theme colours; text colour alone
 * goes through the palette. The box and bar looks mark the widget with a property and select on
 * it, so the rule does not spread to unmarked children. Each sheet function replaces the widget's
 * whole style sheet, so on one widget the last call wins and looks do not add up.
 */
#include "ui/theme/pos_looks.hpp"

#include <QAbstractScrollArea>
#include <QPalette>
#include <QProgressBar>
#include <QScrollArea>
#include <QWidget>

namespace tamberlo {
namespace {

// The short name form drops the alpha, so colours that are not opaque are written as rgba with
// alpha from 0 to 255; kClear becomes rgba(0, 0, 0, 0).
QString sheetColor(const QColor& c) {
  if (c.alpha() == 255) return c.name();
  return QString("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QString sheetLength(qreal px) { return QString::number(px) + "px"; }

}  // namespace

// Works on a copy, so a shared look can be varied for one box without changing the original.
PosBoxLook PosBoxLook::withPadding(QMargins room) const {
  PosBoxLook look = *this;
  look.padding = room;
  return look;
}

// Fill and padding keep the struct's defaults.
PosBoxLook posCardLook(qreal radius) {
  return PosBoxLook{.radius = radius, .border = pos_colors::color(pos_colors::kLine)};
}

PosBoxLook posPanelLook(QRgb fill, qreal radius) {
  return PosBoxLook{.fill = pos_colors::color(fill), .radius = radius};
}

PosBoxLook posNoticeLook(QRgb fill, QRgb border, qreal radius) {
  return PosBoxLook{.fill = pos_colors::color(fill), .radius = radius, .border = pos_colors::color(border)};
}

void setPosBoxLook(QWidget* box, const PosBoxLook& look) {
  // A property selector keeps the look on the box: its children do not
  // carry the property, and a nested box's own sheet names every field.
  box->setProperty("posBox", true);
  // The sheet states "none" when no border is set, so the box does not pick up a border from an
  // outer rule.
  const QString border =
      look.border ? QString("%1 %2 %3")
                        .arg(sheetLength(look.borderWidth), look.dashed ? "dashed" : "solid", sheetColor(*look.border))
                  : QString("none");
  // Padding is written in style sheet order, top, right, bottom, left, while QMargins is
  // constructed left first.
  box->setStyleSheet(QString("*[posBox=\"true\"] { background: %1; border: %2; border-radius: %3; padding: %4; }")
                         .arg(sheetColor(look.fill), border, sheetLength(look.radius),
                              QString("%1 %2 %3 %4")
                                  .arg(sheetLength(look.padding.top()), sheetLength(look.padding.right()),
                                       sheetLength(look.padding.bottom()), sheetLength(look.padding.left()))));
}

// Uses the same property as setPosBoxLook, so a bar nested in a box needs its own full set of
// fields to override the outer rule.
void setPosBarLook(QWidget* bar, QRgb fill, Qt::Edge lineEdge) {
  bar->setProperty("posBox", true);
  const char* edge = lineEdge == Qt::TopEdge      ? "top"
                     : lineEdge == Qt::BottomEdge ? "bottom"
                     : lineEdge == Qt::LeftEdge   ? "left"
                                                  : "right";
  // The single edge must follow "border: none", since the later declaration wins for that side.
  bar->setStyleSheet(
      QString("*[posBox=\"true\"] { background: %1; border: none; border-%2: 1px solid %3; border-radius: 0px; "
              "padding: 0px; }")
          .arg(sheetColor(pos_colors::color(fill)), edge, sheetColor(pos_colors::color(pos_colors::kLine))));
}

void setPosTextColor(QWidget* widget, const QColor& color) {
  // Active and inactive only: a disabled widget keeps the theme's disabled text.
  QPalette palette = widget->palette();
  // Widgets draw text with different roles: labels use WindowText, edits Text and buttons
  // ButtonText, so all three are set.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, color);
    palette.setColor(group, QPalette::Text, color);
    palette.setColor(group, QPalette::ButtonText, color);
  }
  widget->setPalette(palette);
}

void setPosScrollTransparent(QAbstractScrollArea* area, int bottomRoom) {
  // By property, not by class: a text edit or list inside is a scroll area
  // too and keeps its own fill.
  area->setProperty("posClear", true);
  // Zero or a negative room adds no padding rule.
  const QString room = bottomRoom > 0 ? QString(" padding-bottom: %1;").arg(sheetLength(bottomRoom)) : QString();
  QString sheet = "*[posClear=\"true\"] { background: transparent;" + room + " }";
  // In a QScrollArea the content widget sits inside the viewport, two levels down, and would
  // otherwise paint its own background over the cleared area.
  if (qobject_cast<QScrollArea*>(area))
    sheet += " *[posClear=\"true\"] > QWidget > QWidget { background: transparent; }";
  area->setStyleSheet(sheet);
}

// With no selector the rule also reaches the widget's descendants, unlike the looks set by
// property.
void setPosTransparent(QWidget* widget) { widget->setStyleSheet("background: transparent;"); }

void setPosCardTable(QAbstractScrollArea* table) {
  table->setStyleSheet(QString("QAbstractItemView { background: %1; border: 1px solid %2; border-radius: 10px; }"
                               "QHeaderView::section { background: %3; font-weight: 700; padding: 6px; }")
                           .arg(sheetColor(pos_colors::color(pos_colors::kWhite)),
                                sheetColor(pos_colors::color(pos_colors::kLine)),
                                sheetColor(pos_colors::color(pos_colors::kTableHeading))));
}

void setPosPlainList(QAbstractScrollArea* list, int rowPadding) {
  list->setStyleSheet(
      QString("QAbstractItemView { background: %1; border: none; } QAbstractItemView::item { padding: %2; }")
          .arg(sheetColor(pos_colors::color(pos_colors::kWhite)), sheetLength(rowPadding)));
}

// The radius is half the height at the time of the call, so the bar needs its final height first:
// 8 pixels high gives 4px ends. A later resize does not update it.
void setPosProgressBar(QProgressBar* bar) {
  const qreal radius = bar->height() / 2.0;
  bar->setStyleSheet(QString("QProgressBar { background: %1; border: none; border-radius: %3; }"
                             "QProgressBar::chunk { background: %2; border-radius: %3; }")
                         .arg(sheetColor(pos_colors::color(pos_colors::kLine)),
                              sheetColor(pos_colors::color(pos_colors::kBrand)), sheetLength(radius)));
}

// Styles only the items, leaving the view's own background and border as they are. It cannot be
// combined with setPosPlainList on one list, as each replaces the other's sheet.
void setPosListDividers(QAbstractScrollArea* list, int rowPadding) {
  list->setStyleSheet(QString("QAbstractItemView::item { border-bottom: 1px solid %1; padding: %2; }")
                          .arg(sheetColor(pos_colors::color(pos_colors::kLine)), sheetLength(rowPadding)));
}

}  // namespace tamberlo

#pragma once

#include <QColor>
#include <QMargins>
#include <optional>

#include "ui/theme/pos_colors.hpp"

class QAbstractScrollArea;
class QProgressBar;
class QWidget;

namespace tamberlo {

// How a box draws itself: fill, corner radius, an optional border and the
// room inside it. Only the box takes the look, never what it holds.
struct PosBoxLook {
  QColor fill = pos_colors::color(pos_colors::kWhite);
  qreal radius = 0;
  std::optional<QColor> border;
  qreal borderWidth = 1;
  bool dashed = false;
  QMargins padding;

  PosBoxLook withPadding(QMargins room) const;
};

// A white card with the theme's line border.
PosBoxLook posCardLook(qreal radius);
// A tinted box without a border (notes, badges, banners).
PosBoxLook posPanelLook(QRgb fill, qreal radius);
// A tinted box with a border of its own (notices).
PosBoxLook posNoticeLook(QRgb fill, QRgb border, qreal radius);

void setPosBoxLook(QWidget* box, const PosBoxLook& look);
// A bar across a page or table (a foot bar, a heading row): its fill, and
// the theme's line along one edge.
void setPosBarLook(QWidget* bar, QRgb fill, Qt::Edge lineEdge);

// Text in a colour of the theme; a disabled widget still shows the theme's
// disabled text.
void setPosTextColor(QWidget* widget, const QColor& color);
inline void setPosTextColor(QWidget* widget, QRgb argb) { setPosTextColor(widget, pos_colors::color(argb)); }

// A scroll area or list that lets the page behind it show through (its
// viewport and, for a scroll area, the content it scrolls).
// The bottom room keeps the last row clear of a floating button.
void setPosScrollTransparent(QAbstractScrollArea* area, int bottomRoom = 0);
// A widget and everything in it drawn without a background of its own.
void setPosTransparent(QWidget* widget);
// A table inside a card: rounded, its heading cells padded and bold.
void setPosCardTable(QAbstractScrollArea* table);
// A white list without a border of its own, with room in each row.
void setPosPlainList(QAbstractScrollArea* list, int rowPadding);
// A slim progress bar: a brand red fill on a track in the theme's line.
void setPosProgressBar(QProgressBar* bar);
// A list whose rows are parted by the theme's line, with room in each row.
void setPosListDividers(QAbstractScrollArea* list, int rowPadding);

}  // namespace tamberlo

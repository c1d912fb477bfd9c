/*
 * Makes an empty scroll area whose resizable content follows the viewport's width. The caller
 * fills `column` and places `scroll`, which owns the content widget and, through it, the layout.
 */
#include "features/admin/reports/parts/report_scroll_column.hpp"

#include <QScrollArea>
#include <QVBoxLayout>

namespace tamberlo {

ReportScrollColumn makeReportScrollColumn(QMargins margins, int spacing, bool sideways) {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  if (!sideways) scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  scroll->setWidget(content);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(margins);
  column->setSpacing(spacing);
  return {scroll, column};
}

}  // namespace tamberlo

/*
 * Turns one page of searched rows into everything the table needs to draw and size itself. Row
 * positions pass through two steps: the paging picks a range of `rows`, and each entry there is a
 * position in the table's own rows. The cell texts are made first, because the measuring loop
 * reads them back from the page. Nothing here touches a widget; the font and the width limit come
 * in as arguments.
 */
#include "features/admin/reports/shop_report/shop_report_shown_page.hpp"

#include <QTextLayout>
#include <QTextOption>

#include "ui/text/qt_text.hpp"

namespace tamberlo {
namespace {

// Room a cell's padding may take: a cell this close to the widest a column
// may be might wrap there.
constexpr double kWrapSlack = 40;

// A numeric column: not the first, and a number on every shown row.
bool numericColumn(const ShopReportTable& table, const std::vector<size_t>& rows, const ShopReportPaging& paging,
                   int column) {
  // Only the rows of this page are judged, so a column may be numeric on one page and not on the
  // next. One empty cell, or a row too short to reach the column, is enough to make it not
  // numeric.
  if (column == 0 || paging.count == 0) return false;
  for (size_t i = paging.first; i < paging.first + paging.count; ++i) {
    const ReportRow row = table.rows[rows[i]];
    const ReportCell::Kind kind =
        static_cast<size_t>(column) < row.size() ? row[column].kind() : ReportCell::Kind::empty;
    if (kind != ReportCell::Kind::count && kind != ReportCell::Kind::figure) return false;
  }
  return true;
}

// The text's size unwrapped, laid out as an item view lays out a cell: its
// line feeds are line breaks.
QSizeF naturalSize(QString text, const QFont& font) {
  // QTextLayout breaks at line separators, not at line feeds; `text` is a copy, so the caller's
  // string keeps its own.
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  double width = 0;
  double height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // With a line this wide, word wrap practically never acts, so lines end at the separators and
    // the natural width is the unwrapped one.
    line.setLineWidth(1e6);
    height += line.height();
    width = std::max(width, line.naturalTextWidth());
  }
  layout.endLayout();
  return {width, height};
}

}  // namespace

ShopReportShownPage shopReportShownPage(const ShopReportTable& table, const std::vector<size_t>& rows, size_t pageIndex,
                                        int itemColumn, const QFont& font, int maxColumnWidth) {
  ShopReportShownPage page;
  page.paging = shopReportPaging(rows.size(), pageIndex);
  page.columns = static_cast<int>(table.header.size());
  const size_t count = page.paging.count;
  page.cells.reserve(count * page.columns);
  for (size_t r = 0; r < count; ++r) {
    const ReportRow row = table.rows[rows[page.paging.first + r]];
    for (int c = 0; c < page.columns; ++c) {
      const QString text = static_cast<size_t>(c) < row.size() ? qs(shopReportCellText(row[c])) : QString();
      page.cells.push_back(text);
    }
  }
  for (int c = 0; c < page.columns; ++c) page.numeric.push_back(numericColumn(table, rows, page.paging, c));
  page.widestRow.assign(page.columns, -1);
  page.tallColumns.resize(count);
  // Starting below zero lets even a cell of no width win on the first row, so `widestRow` stays -1
  // only when the page has no rows.
  std::vector<double> widest(page.columns, -1);
  for (size_t r = 0; r < count; ++r) {
    double tallest = -1;
    int tallestColumn = 0;
    for (int c = 0; c < page.columns; ++c) {
      QSizeF size = naturalSize(page.cell(r, c), font);
      if (c == itemColumn) size.rwidth() += kShopReportItemMarkSize;
      if (size.width() > widest[c]) {
        widest[c] = size.width();
        page.widestRow[c] = static_cast<int>(r);
      }
      if (size.height() > tallest) {
        tallest = size.height();
        tallestColumn = c;
      }
      // With a limit of 300, a cell measuring more than 260 is listed, since padding may make it
      // wrap and grow taller than its unwrapped height.
      if (size.width() > maxColumnWidth - kWrapSlack) page.tallColumns[r].push_back(c);
    }
    // The tallest unwrapped cell joins the list unless its width already put it there, so each row
    // with columns has at least one candidate and no duplicates.
    if (page.columns > 0 &&
        std::find(page.tallColumns[r].begin(), page.tallColumns[r].end(), tallestColumn) == page.tallColumns[r].end()) {
      page.tallColumns[r].push_back(tallestColumn);
    }
  }
  return page;
}

}  // namespace tamberlo

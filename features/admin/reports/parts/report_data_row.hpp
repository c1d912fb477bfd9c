#pragma once

#include <QColor>
#include <QListView>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;

namespace tamberlo {

// One row of a report panel: an optional 10 px dot, the bold title (two
// lines at most) on five parts of the free width, the grey middle text on
// three, the bold value right-aligned in an 88 px box.
class ReportDataRow : public QWidget {
  Q_OBJECT

 public:
  ReportDataRow(const QString& title, const QString& middle, const QString& value,
                std::optional<QColor> dot = std::nullopt, QWidget* parent = nullptr);

  QString title() const;
  QString middle() const;
  QString value() const;

 private:
  QLabel* title_;
  QLabel* middle_;
  QLabel* value_;
};

// One row of a panel as a list draws it: as ReportDataRow looks.
struct ReportDataRowItem {
  QString title;
  QString middle;
  QString value;
  std::optional<QColor> dot;
};

// Many data rows in one list that paints the rows in view only, as tall as
// its rows: a year of buckets makes no widget per row.
class ReportDataRowList : public QListView {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 30;

  explicit ReportDataRowList(std::vector<ReportDataRowItem> rows, QWidget* parent = nullptr);

  const std::vector<ReportDataRowItem>& rows() const { return rows_; }

 private:
  std::vector<ReportDataRowItem> rows_;
};

// A small centred grey text for an empty panel.
QLabel* reportEmptyText(const QString& text, const char* key = "report_empty");

// The empty text of a whole list, on a white rounded card.
QWidget* reportEmptyCard(const QString& text, const char* key);

}  // namespace tamberlo

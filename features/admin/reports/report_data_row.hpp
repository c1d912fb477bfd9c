#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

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

// A small centred grey text for an empty panel.
QLabel* reportEmptyText(const QString& text, const char* key = "report_empty");

}  // namespace tamberlo

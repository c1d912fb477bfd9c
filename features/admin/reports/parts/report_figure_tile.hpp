#pragma once

#include <QColor>
#include <QString>

#include "ui/controls/pos_card.hpp"

class QLabel;
class QLineEdit;

namespace tamberlo {

// A figure of the profit and services pages: a one-line caption, the value
// in large bold type (dark unless coloured) and a one-line note.
class ReportFigureTile : public PosCard {
  Q_OBJECT

 public:
  ReportFigureTile(const QString& caption, const QString& value, const QString& note, QColor colour = QColor(),
                   QWidget* parent = nullptr);

  QString caption() const;
  QString value() const;
  QString note() const;

 private:
  QLabel* caption_;
  QLabel* value_;
  QLabel* note_;
};

// The search field of a report list: a search icon and, while it holds
// text, a clear button.
QLineEdit* makeReportSearchField(const QString& hint, const char* key);

}  // namespace tamberlo

#pragma once

#include <QString>
#include <string>

#include "ui/controls/pos_card.hpp"

class QLabel;

namespace tamberlo {

// One key figure: a tinted icon square at the left, the label above the
// value; an emphasised card shows its value larger and in brand red.
class ReportStatCard : public PosCard {
  Q_OBJECT

 public:
  ReportStatCard(const QString& label, const QString& value, const std::string& icon, bool emphasised = false,
                 QWidget* parent = nullptr);

  QString label() const;
  QString value() const;

  bool hasHeightForWidth() const override { return false; }

 private:
  QLabel* label_;
  QLabel* value_;
};

}  // namespace tamberlo

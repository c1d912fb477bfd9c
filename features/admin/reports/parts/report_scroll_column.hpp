#pragma once

#include <QMargins>

class QScrollArea;
class QVBoxLayout;

namespace tamberlo {

// A report page's scrolling column.
struct ReportScrollColumn {
  QScrollArea* scroll;
  QVBoxLayout* column;
};

// The scroll area is given its content while still empty: a filled page
// handed over would be laid out once hidden and once more when shown.
// Without `sideways` the column never scrolls across.
ReportScrollColumn makeReportScrollColumn(QMargins margins, int spacing, bool sideways = false);

}  // namespace tamberlo

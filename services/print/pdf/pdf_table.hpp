#pragma once

#include <QColor>
#include <optional>
#include <string>
#include <vector>

#include "services/print/pdf/pdf_page_flow.hpp"
#include "services/print/pdf/pdf_text.hpp"

namespace tamberlo {

struct PdfTableColumn {
  std::string header;
  // Points; 0 for a column that shares the width left by its flex factor.
  double fixedWidth = 0;
  double flex = 0;
  PdfAlign align = PdfAlign::left;
  PdfAlign headerAlign = PdfAlign::center;
};

struct PdfTableStyle {
  double headerSize = 9;
  double bodySize = 9;
  double padding = 5;
  double ruleWidth = 0.6;
  std::optional<QColor> headerFill;
};

// A table ruled on every cell edge, its rows as separate blocks so that a
// page flow can break between them and repeat the header row.
class PdfTable {
 public:
  PdfTable(std::vector<PdfTableColumn> columns, PdfTableStyle style, double width);

  PdfBlock headerRow() const;
  // One text a column; cells wrap within their column.
  PdfBlock row(const std::vector<std::string>& cells) const;

 private:
  PdfBlock rowOf(const std::vector<std::string>& cells, bool header) const;

  std::vector<PdfTableColumn> columns_;
  PdfTableStyle style_;
  std::vector<double> widths_;
};

}  // namespace tamberlo

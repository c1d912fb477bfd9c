#include "services/catalog/csv/checked_csv_read.hpp"

namespace tamberlo {

std::string csvNumberProblem(int spreadsheetRow, std::string_view header, std::string_view cell, bool wholeOnly) {
  std::string problem = "แถวที่ " + std::to_string(spreadsheetRow) + " ช่อง " + std::string(header) + ": \"";
  problem += cell;
  problem += wholeOnly ? "\" ไม่ใช่จำนวนเต็ม" : "\" ไม่ใช่ตัวเลข";
  return problem;
}

}  // namespace tamberlo

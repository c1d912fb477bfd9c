#include "services/catalog/csv/checked_csv_read.hpp"

#include "core/format/slip_money.hpp"

namespace tamberlo {

std::string CsvImportLimit::tooManyRows() const {
  return "ไฟล์มี" + std::string(what) + "เกิน " + groupThousands(std::to_string(rows)) + " รายการ ซึ่งเกินจำนวนที่ร้านเก็บได้";
}

std::string CsvImportLimit::tooLarge() const {
  return "ไฟล์ใหญ่เกิน " + std::to_string(bytes >> 20) + " MB ซึ่งเกินขนาดที่นำเข้าได้";
}

std::string csvNumberProblem(int spreadsheetRow, std::string_view header, std::string_view cell, bool wholeOnly) {
  std::string problem = "แถวที่ " + std::to_string(spreadsheetRow) + " ช่อง " + std::string(header) + ": \"";
  problem += cell;
  problem += wholeOnly ? "\" ไม่ใช่จำนวนเต็ม" : "\" ไม่ใช่ตัวเลข";
  return problem;
}

std::string csvBoundProblem(int spreadsheetRow, std::string_view header, std::string_view cell,
                            const NumberBound& bound) {
  std::string problem = "แถวที่ " + std::to_string(spreadsheetRow) + " ช่อง " + std::string(header) + ": \"";
  problem += cell;
  problem += "\" " + bound.message();
  return problem;
}

}  // namespace tamberlo

/*
 * Builds the Thai sentences an importer shows when it refuses a CSV file. Two speak of the file as
 * a whole and take their numbers from its limit; three speak of one cell and share an opening with
 * its row and column header. After that opening the cell is quoted, or left out when its text is
 * too long, and a broken bound supplies its own wording.
 */
#include "services/catalog/csv/checked_csv_read.hpp"

#include "core/format/slip_money.hpp"

namespace tamberlo {
namespace {

// A problem quotes at most this much of a cell: a notice is no place for a
// whole column pasted into one cell.
constexpr size_t kCsvQuotedCellCharacters = 40;

std::string csvQuotedCell(std::string_view cell) {
  size_t characters = 0;
  for (size_t at = 0; at < cell.size(); ++at) {
    // UTF-8 continuation bytes look like 10xxxxxx and are not counted, so the count is of code
    // points and the cut never splits one.
    if ((static_cast<unsigned char>(cell[at]) & 0xC0) == 0x80) continue;
    // The count is compared before it rises: a cell of exactly 40 comes back whole, and the start
    // of a 41st is where the text is cut.
    if (characters++ == kCsvQuotedCellCharacters) return std::string(cell.substr(0, at)) + "…";
  }
  return std::string(cell);
}

std::string csvProblemStart(int spreadsheetRow, std::string_view header) {
  return "แถวที่ " + std::to_string(spreadsheetRow) + " ช่อง " + std::string(header) + ": ";
}

}  // namespace

std::string CsvImportLimit::tooManyRows() const {
  return "ไฟล์มี" + std::string(what) + "เกิน " + groupThousands(std::to_string(rows)) + " รายการ ซึ่งเกินจำนวนที่ร้านเก็บได้";
}

std::string CsvImportLimit::tooLarge() const {
  // The shift divides by 1,048,576 and drops the rest, so a limit under 1 MB would read as 0.
  return "ไฟล์ใหญ่เกิน " + std::to_string(bytes >> 20) + " MB ซึ่งเกินขนาดที่นำเข้าได้";
}

std::string csvNumberProblem(int spreadsheetRow, std::string_view header, std::string_view cell, bool wholeOnly) {
  std::string problem = csvProblemStart(spreadsheetRow, header) + "\"";
  problem += csvQuotedCell(cell);
  problem += wholeOnly ? "\" ไม่ใช่จำนวนเต็ม" : "\" ไม่ใช่ตัวเลข";
  return problem;
}

std::string csvBoundProblem(int spreadsheetRow, std::string_view header, std::string_view cell,
                            const NumberBound& bound) {
  std::string problem = csvProblemStart(spreadsheetRow, header) + "\"";
  problem += csvQuotedCell(cell);
  problem += "\" " + bound.message();
  return problem;
}

std::string csvTextBoundProblem(int spreadsheetRow, std::string_view header, const TextBound& bound) {
  return csvProblemStart(spreadsheetRow, header) + bound.message();
}

}  // namespace tamberlo

/*
 * Reads and writes the member list as CSV text. One template splits the text into lines, skips a
 * header, decodes the cells and hands each line that has a phone to a callback; parse and
 * parseChecked differ in what that callback does. parse keeps the row even when its points did not
 * read, while parseChecked collects problems and gives up its rows if there are any. The off-loop
 * form runs the same checked read, and the export and the sample share one row encoder.
 */
#include "services/catalog/csv/member_csv.hpp"

#include <optional>

#include "core/format/spreadsheet_formula_guard.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/async/off_loop.hpp"
#include "services/catalog/csv/csv_cells.hpp"

namespace tamberlo {
namespace {

// Reading goes by position, so this order must match cells 0, 1 and 2 in readMemberCsvLines. The
// first title is also one of the words by which the reader knows a header.
const std::vector<std::string> kMemberCsvHeader{"ชื่อ", "เบอร์โทร", MemberCsv::kPointsHeader};

// Above this a checked read goes to a worker, as the product reader's does.
constexpr size_t kMemberCsvOffLoopBytes = 64 * 1024;

// A physical line and its number in the file (the first line is 1).
struct MemberCsvLine {
  // A view into the text being read, valid only as long as that text lives.
  std::string_view text;
  int row = 0;
};

// Every non-blank line; a carriage return before a line feed goes with it.
std::vector<MemberCsvLine> memberCsvLines(std::string_view text) {
  std::vector<MemberCsvLine> lines;
  int row = 0;
  while (!text.empty()) {
    // Counted before the blank test, so a skipped line still uses up its number: "a", an empty
    // line and "b" give rows 1 and 3.
    ++row;
    const size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!isBlank(line)) lines.push_back({line, row});
    // The last line has no line feed. Without this break, npos + 1 would wrap to 0, nothing would
    // be removed and the loop would not end.
    if (feed == std::string_view::npos) break;
    text.remove_prefix(feed + 1);
  }
  return lines;
}

bool memberCsvLooksLikeHeader(const std::vector<std::string>& cells) {
  if (cells.empty()) return false;
  std::string joined;
  for (size_t i = 0; i < cells.size(); ++i) {
    // The bar keeps a word from being found across two cells: "na" and "me" join as "na|me".
    if (i > 0) joined += '|';
    joined += asciiLowerCase(trimWhitespace(cells[i]));
  }
  // One of these words inside any cell is enough, so "Phone no." marks the line as a header.
  for (const char* word : {"ชื่อ", "name", "phone", "เบอร์", "แต้ม", "points"}) {
    if (joined.find(word) != std::string::npos) return true;
  }
  return false;
}

std::string memberPhoneDigits(std::string_view cell) {
  std::string phone;
  // The export's guard comes off first, then white space and hyphens: "081-234 5678" becomes
  // "0812345678". Other characters stay, a plus sign or letters included.
  for (char c : withoutCsvWhitespace(csvTextCell(cell))) {
    if (c != '-') phone.push_back(c);
  }
  return phone;
}

bool memberCsvLooksLikePhone(std::string_view cleaned) {
  // Shorter numbers are left as names, so a member listed as "1234" is not taken for a phone.
  if (cleaned.size() < 8) return false;
  for (char c : cleaned) {
    if (!(c >= '0' && c <= '9') && c != '+') return false;
  }
  return true;
}

std::string memberCsvEscape(std::string_view cell) {
  // A cell without these characters is written bare. Otherwise it is quoted and its quotes
  // doubled: a"b becomes "a""b".
  if (cell.find_first_of(",\"\n\r") == std::string_view::npos) return std::string(cell);
  std::string out = "\"";
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// A member line as parse reads it, with its points cell as written.
struct MemberCsvLineRead {
  MemberCsvRow row;
  std::string pointsCell;
  int spreadsheetRow = 0;
};

template <class OnLine>
void readMemberCsvLines(std::string_view text, OnLine onLine) {
  const std::vector<MemberCsvLine> lines = memberCsvLines(withoutByteOrderMark(text));
  if (lines.empty()) return;
  const size_t first = memberCsvLooksLikeHeader(MemberCsv::decodeRow(lines.front().text)) ? 1 : 0;
  for (size_t i = first; i < lines.size(); ++i) {
    const std::vector<std::string> cells = MemberCsv::decodeRow(lines[i].text);
    // A line may have fewer cells than there are columns; a missing one reads as empty.
    const auto cell = [&cells](size_t at) -> std::string_view {
      return at < cells.size() ? std::string_view(cells[at]) : std::string_view();
    };
    MemberCsvLineRead read{.spreadsheetRow = lines[i].row};
    read.row.name = csvTextCell(cell(0));
    read.row.phone = memberPhoneDigits(cell(1));
    // A list of bare phone numbers has them in the first column. There "0812345678" alone becomes
    // the phone, and the name is left empty.
    if (read.row.phone.empty()) {
      std::string fromName = memberPhoneDigits(cell(0));
      if (memberCsvLooksLikePhone(fromName)) {
        read.row.phone = std::move(fromName);
        read.row.name.clear();
      }
    }
    // Such a line never reaches the callback, so parseChecked reports nothing about it, not even a
    // bad points cell.
    if (read.row.phone.empty()) continue;
    // The row holds 0 both for a written 0 and for a cell that does not read. The cell is kept
    // beside it so that parseChecked can tell them apart.
    read.pointsCell = trimWhitespace(cell(2));
    read.row.points = readCsvWhole(read.pointsCell).value_or(0);
    onLine(std::move(read));
  }
}

}  // namespace

std::vector<MemberCsvRow> MemberCsv::parse(std::string_view text) {
  std::vector<MemberCsvRow> rows;
  readMemberCsvLines(text, [&rows](MemberCsvLineRead read) { rows.push_back(std::move(read.row)); });
  return rows;
}

CheckedCsvRead<MemberCsvRow> MemberCsv::parseChecked(std::string_view text, const CsvImportLimit& limit) {
  CheckedCsvRead<MemberCsvRow> read;
  // Tested before any splitting, so an oversized file costs no parsing.
  if (text.size() > limit.bytes) {
    read.problems.push_back(limit.tooLarge());
    return read;
  }
  bool tooMany = false;
  readMemberCsvLines(text, [&](MemberCsvLineRead line) {
    // An empty points cell is no problem and leaves the row at 0.
    if (!line.pointsCell.empty()) {
      if (const std::optional<int64_t> points = readCsvWhole(line.pointsCell); !points) {
        read.problems.push_back(csvNumberProblem(line.spreadsheetRow, kPointsHeader, line.pointsCell, true));
      } else if (!kPointsBound.holds(static_cast<double>(*points))) {
        read.problems.push_back(csvBoundProblem(line.spreadsheetRow, kPointsHeader, line.pointsCell, kPointsBound));
      }
    }
    // With a limit of 10,000, the 10,001st member sets this. Rows stop growing at the first
    // problem, so the limit is noticed only if it was reached before one.
    tooMany = tooMany || read.rows.size() >= limit.rows;
    if (read.problems.empty() && !tooMany) read.rows.push_back(std::move(line.row));
  });
  // The file's own problem goes ahead of those of single cells.
  if (tooMany) read.problems.insert(read.problems.begin(), limit.tooManyRows());
  // Rows gathered before the first problem are dropped too, so a caller cannot import half a file.
  if (!read.problems.empty()) read.rows.clear();
  return read;
}

Future<std::shared_ptr<CheckedCsvRead<MemberCsvRow>>> MemberCsv::parseCheckedOffLoop(
    Scheduler& scheduler, std::shared_ptr<const std::string> text, CsvImportLimit limit) {
  // Measured in its own statement, because the lambda's capture below moves the pointer away. The
  // pointer must not be null.
  const bool large = text->size() > kMemberCsvOffLoopBytes;
  return offLoopWhen(large, scheduler, [text = std::move(text), limit]() mutable {
    CheckedCsvRead<MemberCsvRow> read = parseChecked(*text, limit);
    // The file's text goes with the worker when this is its last holder.
    text.reset();
    return read;
  });
}

std::vector<std::string> MemberCsv::decodeRow(std::string_view line) {
  std::vector<std::string> cells;
  std::string cell;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one, and the second is skipped so that it does
      // not close the cell.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.push_back(std::move(cell));
      cell.clear();
    } else {
      cell += c;
    }
  }
  // No comma follows the last cell, so it is added here: "a," gives two cells and an empty line
  // gives one empty cell. A quote left open takes the rest of the line, commas included, into this
  // cell.
  cells.push_back(std::move(cell));
  return cells;
}

std::string MemberCsv::exportMembers(const std::vector<Member>& members) {
  std::string text = encodeRow(kMemberCsvHeader);
  for (const Member& member : members) {
    // The break goes before each member, so the text has none at its end, and an empty list gives
    // the header alone.
    text += '\n';
    // Guarded first and escaped second, the reverse of reading, where decodeRow comes before
    // csvTextCell.
    text += encodeRow({guardSpreadsheetFormula(member.name.value_or("")), guardSpreadsheetFormula(member.phone),
                       std::to_string(member.points)});
  }
  return text;
}

std::string MemberCsv::sampleCsv() {
  std::string text = encodeRow(kMemberCsvHeader);
  // Cells stand in header order and go through the same encoder as an export, so the sample reads
  // back through parse.
  for (const std::vector<std::string>& line : std::vector<std::vector<std::string>>{
           {"คุณสมชาย", "0812345678", "120"}, {"คุณมาลี", "0899998877", "0"}, {"ร้านเจ๊ติ๋ม", "0621112233", "45"}}) {
    text += '\n';
    text += encodeRow(line);
  }
  return text;
}

std::string MemberCsv::encodeRow(const std::vector<std::string>& cells) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += ',';
    line += memberCsvEscape(cells[i]);
  }
  return line;
}

}  // namespace tamberlo

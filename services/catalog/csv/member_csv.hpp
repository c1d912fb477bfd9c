#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/models/members/member.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/catalog/csv/checked_csv_read.hpp"

namespace tamberlo {

// One member line of a CSV file.
struct MemberCsvRow {
  std::string name;   // trimmed, may be empty
  std::string phone;  // without white space and hyphens, never empty
  int64_t points = 0;

  bool operator==(const MemberCsvRow&) const = default;
};

// The shop's member list as CSV text: columns name, phone, points by
// position, an optional header; no byte-order mark written, LF between
// lines, no final line break. Text cells are written guarded against
// spreadsheet formulas and read back without the guard.
class MemberCsv {
 public:
  static constexpr const char* kPointsHeader = "แต้ม";

  // Never fails: lines without a usable phone are dropped, bad points read 0.
  // Quoted line breaks are not supported: every line feed ends a line.
  static std::vector<MemberCsvRow> parse(std::string_view text);
  // For importers: as parse, but a points cell that is not empty and not a
  // whole number within its bound is a problem, so is a file over the
  // limit, and any problem answers no rows.
  static CheckedCsvRead<MemberCsvRow> parseChecked(std::string_view text,
                                                   const CsvImportLimit& limit = kMemberImportLimit);
  // parseChecked on a worker thread when the text is large; the text is
  // shared, as the file picker hands it out.
  static Future<std::shared_ptr<CheckedCsvRead<MemberCsvRow>>> parseCheckedOffLoop(
      Scheduler& scheduler, std::shared_ptr<const std::string> text, CsvImportLimit limit = kMemberImportLimit);

  // The cells of one line, not trimmed. Quotes may open mid-cell: a"b"c is abc.
  static std::vector<std::string> decodeRow(std::string_view line);
  static std::string exportMembers(const std::vector<Member>& members);
  static std::string sampleCsv();
  // Every cell escaped, joined with ",".
  static std::string encodeRow(const std::vector<std::string>& cells);
};

}  // namespace tamberlo

/*
 * Handles the text pointer of a cell, which either owns its characters or refers to someone
 * else's. ownsText_ alone decides whether release() deletes them: copying an owning cell
 * duplicates the characters, copying a referring one shares the pointer, and a move hands the
 * ownership over.
 */
#include "services/reports/report_cell.hpp"

#include <cstring>
#include <ostream>
#include <utility>

namespace tamberlo {

ReportCell::ReportCell(const std::string& text)
    : kind_(Kind::text), ownsText_(!text.empty()), size_(static_cast<uint32_t>(text.size())) {
  // An empty text allocates nothing but keeps the text kind, so it does not equal an absent cell.
  if (ownsText_) {
    char* own = new char[text.size()];
    std::memcpy(own, text.data(), text.size());
    value_.text = own;
  }
}

ReportCell ReportCell::referring(std::string_view text) {
  ReportCell cell;
  cell.kind_ = Kind::text;
  cell.size_ = static_cast<uint32_t>(text.size());
  cell.value_.text = text.data();
  return cell;
}

ReportCell::ReportCell(const ReportCell& other) {
  if (other.ownsText_) {
    *this = ReportCell(std::string(other.text()));
  } else {
    takeValue(other);
  }
}

ReportCell& ReportCell::operator=(const ReportCell& other) {
  // The copy is made before the old text is released, so a failed allocation leaves this cell as
  // it was.
  if (this != &other) *this = ReportCell(other);
  return *this;
}

ReportCell& ReportCell::operator=(ReportCell&& other) noexcept {
  if (this == &other) return *this;
  // Must come before takeValue(), which overwrites the pointer and leaves ownsText_ to the caller.
  release();
  takeValue(other);
  ownsText_ = std::exchange(other.ownsText_, false);
  return *this;
}

void ReportCell::takeValue(const ReportCell& other) {
  kind_ = other.kind_;
  size_ = other.size_;
  value_ = other.value_;  // the union's bytes, whichever member they hold
}

bool ReportCell::operator==(const ReportCell& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::empty:
      return true;
    case Kind::text:
      return text() == other.text();
    case Kind::count:
      return value_.count == other.value_.count;
    case Kind::figure:
      return value_.figure == other.value_.figure;
  }
  return false;
}

std::ostream& operator<<(std::ostream& out, const ReportCell& cell) {
  switch (cell.kind()) {
    case ReportCell::Kind::empty:
      return out << "(empty)";
    case ReportCell::Kind::text:
      return out << '"' << cell.text() << '"';
    case ReportCell::Kind::count:
      return out << cell.count();
    case ReportCell::Kind::figure:
      return out << cell.figure() << " (figure)";
  }
  return out;
}

}  // namespace tamberlo

#include "services/reports/report_texts.hpp"

#include <algorithm>
#include <cstring>

namespace tamberlo {
namespace {

// Large enough that a year of rows needs a few thousand blocks.
constexpr size_t kReportTextBlock = 64 * 1024;

}  // namespace

std::string_view ReportTexts::keep(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > left_) {
    // A text longer than a block gets a block of its own size.
    const size_t size = std::max(kReportTextBlock, text.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    free_ = blocks_.back().get();
    left_ = size;
  }
  char* kept = free_;
  std::memcpy(kept, text.data(), text.size());
  free_ += text.size();
  left_ -= text.size();
  return {kept, text.size()};
}

}  // namespace tamberlo

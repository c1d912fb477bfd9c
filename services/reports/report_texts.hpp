#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace tamberlo {

// The texts of one report table, each written once into blocks that never
// move, so cells refer to them: a year of rows makes no heap string per cell.
class ReportTexts {
 public:
  // The kept copy of the text, valid while this lives.
  std::string_view keep(std::string_view text);

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  size_t left_ = 0;
};

}  // namespace tamberlo

#pragma once

#include <string_view>
#include <vector>

namespace tamberlo {

// The QR of a member card: byte mode, level M, the smallest version, drawn
// with whole dots per module so that it fits the dots available, quiet zone
// of four modules included.
class MemberCardQr {
 public:
  // Throws StateError when fewer than 2 dots per module would remain.
  MemberCardQr(std::string_view text, int availableDots);

  int modules() const { return modules_; }
  int dotsPerModule() const { return dotsPerModule_; }
  int size() const { return (modules_ + 8) * dotsPerModule_; }
  bool dark(int row, int column) const { return dark_[row * modules_ + column]; }

 private:
  int modules_ = 0;
  int dotsPerModule_ = 0;
  std::vector<bool> dark_;
};

}  // namespace tamberlo

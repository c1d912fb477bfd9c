#pragma once

#include <array>
#include <string>
#include <vector>

namespace tamberlo {

// One layout of the on-screen keyboard for a transfer's account name: three
// rows, each a text whose every code point is one key.
struct TransferNameKeyboardLayout {
  std::string name;
  std::array<std::string, 3> rows;
};

// "TH", "TH2", "EN", "EN2" and "123", in this order; the till sends them to
// the display, which has the same keys built in.
const std::vector<TransferNameKeyboardLayout>& transferNameKeyboard();

}  // namespace tamberlo

#pragma once

#include <cstdint>

namespace tamberlo {

// Whether the money taken covers the bill, decided in whole satang: the
// amount due is rounded once to the satang, the entry is read exactly from
// its text, so an exact entry always covers and change is never negative.
struct PaySheetCover {
  int64_t due = 0;
  int64_t taken = 0;  // committed tenders plus the entry

  static PaySheetCover of(double billTotal, int64_t tenderedSatang, int64_t enteredSatang);

  bool nothingDue() const { return due <= 0; }
  bool covered() const { return due > 0 && taken >= due; }
  int64_t shortfall() const { return taken >= due ? 0 : due - taken; }
  int64_t change() const { return taken > due ? taken - due : 0; }
};

}  // namespace tamberlo

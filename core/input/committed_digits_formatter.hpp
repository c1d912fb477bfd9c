#pragma once

#include "core/input/text_editing_value.hpp"

namespace tamberlo {

// Keeps only decimal digits, at most maxLength of them, but leaves the value
// alone while an input method is composing, so that Thai or other composed
// input is filtered only once it is committed.
class CommittedDigitsFormatter {
 public:
  explicit CommittedDigitsFormatter(int maxLength) : maxLength_(maxLength) {}

  TextEditingValue formatEditUpdate(const TextEditingValue& oldValue, const TextEditingValue& newValue) const;

 private:
  int maxLength_;
};

}  // namespace tamberlo

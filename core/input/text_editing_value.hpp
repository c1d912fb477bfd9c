#pragma once

#include <string>

namespace tamberlo {

// What a text field shows: UTF-8 text, the selection and the range an input
// method is still composing. Offsets are byte offsets into `text`; -1 marks
// no selection or no composing range.
struct TextEditingValue {
  std::string text;
  int selectionBase = -1;
  int selectionExtent = -1;
  int composingStart = -1;
  int composingEnd = -1;

  bool isComposing() const { return composingStart >= 0 && composingEnd > composingStart; }
  bool selectionCollapsed() const { return selectionBase == selectionExtent; }
  bool operator==(const TextEditingValue&) const = default;
};

}  // namespace tamberlo

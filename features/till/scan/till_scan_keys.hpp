#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamberlo {

// The named keys the till's key table tests; everything else is `other`.
enum class TillKey { f1, f2, f3, f4, f6, f8, f9, enter, escape, del, plus, minus, other };

// What the table reads at the moment of the press.
struct TillKeyFacts {
  bool cartHasLines = false;
  bool queryEmpty = true;  // the editor's text is empty
  bool trimmedQueryEmpty = true;
  bool searchFocused = false;
  bool recentlyScanned = false;  // TillKeyFilter
  bool typingMode = false;
  std::optional<std::string> wedge;  // _wedgeChar of the event
};

enum class TillKeyAction {
  pass,     // not handled: the key goes on
  nothing,  // handled, no effect
  openPay,
  submit,  // _onQuerySubmit with the trimmed query
  searchTap,
  hold,
  showHeld,
  calculator,
  clearQuery,
  removeLast,
  bumpUp,
  bumpDown,
  wedge,  // append facts.wedge to the query
};

// The till's key table, tested in its order; a key whose condition fails
// goes on down to the typing-mode and wedge rows.
TillKeyAction decideTillKey(TillKey key, const TillKeyFacts& facts);

// Whether a key's character text (UTF-8) is one a scanner types: not empty
// and without a control character (line break, tab, Esc, Delete, C1).
bool isScanCharacter(std::string_view text);

// The character a key press types into the query: its character text when
// that is a scan character, else its one-character label between 32 and
// 126. `label` is the key's label as one code unit.
std::optional<std::string> tillWedgeChar(const std::string& text, std::optional<char16_t> label);

}  // namespace tamberlo

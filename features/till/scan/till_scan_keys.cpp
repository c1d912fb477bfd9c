/*
 * Decides what a key press on the till does, from facts gathered beforehand, and which text a
 * press adds to the query. The functions keep no state and change nothing; the answer is an action
 * to carry out.
 */
#include "features/till/scan/till_scan_keys.hpp"

namespace tamberlo {

TillKeyAction decideTillKey(TillKey key, const TillKeyFacts& facts) {
  switch (key) {
    case TillKey::f9:
    case TillKey::f8:
      if (facts.cartHasLines) return TillKeyAction::openPay;
      break;
    case TillKey::enter:
      // Enter is settled here in full and never reaches the wedge row. A scanner's closing Enter
      // on an empty query gives nothing, even with a filled cart.
      if (!facts.trimmedQueryEmpty) return TillKeyAction::submit;
      if (facts.cartHasLines && !facts.recentlyScanned) return TillKeyAction::openPay;
      return TillKeyAction::nothing;
    case TillKey::f2:
    case TillKey::f3:
      return TillKeyAction::searchTap;
    case TillKey::f4:
      if (facts.cartHasLines) return TillKeyAction::hold;
      break;
    case TillKey::f6:
      return TillKeyAction::showHeld;
    case TillKey::f1:
      return TillKeyAction::calculator;
    case TillKey::escape:
      return TillKeyAction::clearQuery;
    case TillKey::del:
      // Only a truly empty query counts: with a single space in it, Delete goes on to the rows
      // below instead of removing a cart line.
      if (facts.queryEmpty && facts.cartHasLines && !facts.searchFocused) return TillKeyAction::removeLast;
      break;
    case TillKey::plus:
      // With text in the query or an empty cart, a plus goes on to the rows below, where it can be
      // typed.
      if (facts.queryEmpty && facts.cartHasLines) return TillKeyAction::bumpUp;
      break;
    case TillKey::minus:
      if (facts.queryEmpty && facts.cartHasLines) return TillKeyAction::bumpDown;
      break;
    case TillKey::other:
      break;
  }
  if (facts.typingMode) return TillKeyAction::pass;
  return facts.wedge ? TillKeyAction::wedge : TillKeyAction::pass;
}

bool isScanCharacter(std::string_view text) {
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
    // U+0080 to U+009F are C2 80 to C2 9F.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return false;
  }
  return true;
}

std::optional<std::string> tillWedgeChar(const std::string& text, std::optional<char16_t> label) {
  if (isScanCharacter(text)) return text;
  // A key without usable text falls back on its label: empty text with the label '7' gives "7".
  if (label && *label >= 32 && *label <= 126) return std::string(1, static_cast<char>(*label));
  return std::nullopt;
}

}  // namespace tamberlo

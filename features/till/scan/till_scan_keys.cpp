#include "features/till/scan/till_scan_keys.hpp"

namespace tamberlo {

TillKeyAction decideTillKey(TillKey key, const TillKeyFacts& facts) {
  switch (key) {
    case TillKey::f9:
    case TillKey::f8:
      if (facts.cartHasLines) return TillKeyAction::openPay;
      break;
    case TillKey::enter:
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
      if (facts.queryEmpty && facts.cartHasLines && !facts.searchFocused) return TillKeyAction::removeLast;
      break;
    case TillKey::plus:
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

std::optional<std::string> tillWedgeChar(const std::string& text, std::optional<char16_t> label) {
  if (!text.empty()) {
    if (text == "\n" || text == "\r" || text == "\t") return std::nullopt;
    // Delete types DEL (127): a named key, so no character either.
    const auto first = static_cast<unsigned char>(text[0]);
    if (first > 31 && first != 127) return text;
  }
  if (label && *label >= 32 && *label <= 126) return std::string(1, static_cast<char>(*label));
  return std::nullopt;
}

}  // namespace tamberlo

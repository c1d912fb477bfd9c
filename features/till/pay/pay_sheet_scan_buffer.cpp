/*
 * Gathers scanner keystrokes into one code, using the time of the last one to tell a running scan
 * from a stale one.
 */
#include "features/till/pay/pay_sheet_scan_buffer.hpp"

namespace tamberlo {

void PaySheetScanBuffer::note(const std::string& character, std::chrono::milliseconds now) {
  if (!lastAt_ || now - *lastAt_ > kGap) clear();
  lastAt_ = now;
  // Characters past the limit are dropped but still refresh the time.
  if (chars_ >= kMaxChars) return;
  text_ += character;
  ++chars_;
}

PaySheetScanBuffer::Taken PaySheetScanBuffer::take(std::chrono::milliseconds now) {
  Taken taken{.text = text_, .fresh = lastAt_ && now - *lastAt_ <= kGap};
  clear();
  return taken;
}

void PaySheetScanBuffer::clear() {
  text_.clear();
  chars_ = 0;
  lastAt_.reset();
}

void PaySheetScanBuffer::backspace() {
  if (text_.empty()) return;
  // Steps back over UTF-8 continuation bytes, so a three-byte Thai letter goes whole.
  size_t cut = text_.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
  text_.erase(cut);
  --chars_;
}

}  // namespace tamberlo

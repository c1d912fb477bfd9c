/*
 * Supplies the fixed list of ticket categories, and makes and checks the tracking keys under which
 * tickets are stored and found.
 */
#include "services/support/support_tickets.hpp"

#include <algorithm>

#include "platform/codec/hex.hpp"

namespace tamberlo {

const std::vector<SupportCategory>& supportCategories() {
  static const std::vector<SupportCategory> kSupportCategories = {
      {"usage", "การใช้งานทั่วไป"},       {"sync", "ซิงค์ข้อมูล"},   {"printer", "เครื่องพิมพ์ / บัตรสมาชิก"},
      {"payment", "การขาย / ชำระเงิน"}, {"bug", "ระบบผิดพลาด"}, {"other", "อื่น ๆ"},
  };
  return kSupportCategories;
}

std::string newSupportKey(const std::function<Bytes(size_t)>& random) { return hexEncode(random(32)); }

// Accepts only what newSupportKey can produce, so upper-case digits fail. The hex rule also keeps
// a slash out of the document path built from the key.
bool validSupportKey(std::string_view key) {
  return key.size() == 64 &&
         std::all_of(key.begin(), key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace tamberlo

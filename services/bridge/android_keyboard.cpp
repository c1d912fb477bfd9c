/*
 * Picks the keyboard notice for the cashier from the flags the device reports.
 */
#include "services/bridge/android_keyboard.hpp"

namespace tamberlo {
namespace {

// An unreported flag is neither false nor true here, so missing information raises no notice.
bool isFalse(const std::optional<bool>& flag) { return flag.has_value() && !*flag; }
bool isTrue(const std::optional<bool>& flag) { return flag.value_or(false); }

}  // namespace

std::optional<std::string> AndroidKeyboardStatus::help() const {
  if (isTrue(hintsOff)) return std::nullopt;
  if (isFalse(imeEnabled)) return "เครื่องยังไม่ได้เปิดใช้คีย์บอร์ดสำหรับพิมพ์";
  if (isTrue(hardwareKeyboard) && isFalse(showImeWithHardKeyboard)) {
    return "เครื่องสแกนถูกนับเป็นแป้นพิมพ์ภายนอก · เปิด “แสดงแป้นพิมพ์เสมือน” เพื่อพิมพ์ชื่อ";
  }
  return std::nullopt;
}

}  // namespace tamberlo

/*
 * Keeps the keyboard's layouts in a function-local static, built on the first call and then handed
 * out by reference, so callers share one list.
 */
#include "services/bridge/transfer_name_keyboard.hpp"

namespace tamberlo {

const std::vector<TransferNameKeyboardLayout>& transferNameKeyboard() {
  static const std::vector<TransferNameKeyboardLayout> layouts{
      {"TH", {"ๆไำพะัีรนยบล", "ฟหกดเ้่าสวง", "ผปแอิืทมใฝ"}}, {"TH2", {"ฉชซฌญฎฏฐฑฒณ", "ถทธศษสฬฮฤฦ", "ฆฅฃจขคุู็๊๋์ํ"}},
      {"EN", {"qwertyuiop", "asdfghjkl", "zxcvbnm"}},  {"EN2", {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"}},
      {"123", {"1234567890", ".-()/&", "๐๑๒๓๔๕๖๗๘๙"}},
  };
  return layouts;
}

}  // namespace tamberlo

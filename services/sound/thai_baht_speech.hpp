#pragma once

#include <cstdint>
#include <string>

namespace tamberlo {

// A whole number in Thai words, without spaces; the sign is dropped.
std::string thaiInteger(int64_t n);
// A baht amount in Thai words with "บาท" and "สตางค์", rounded to satang;
// the sign is dropped. Throws InvalidArgumentError for an amount that is
// not finite or has more satang than 64 bits hold.
std::string thaiBahtSpeech(double amount);
// "ยอดที่ต้องชำระ " and the amount.
std::string amountDueSpeech(double amount);
// "เงินทอน " and the amount.
std::string changeSpeech(double change);

}  // namespace tamberlo

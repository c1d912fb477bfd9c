/*
 * Spells numbers and baht amounts as Thai words for the speech engine. An amount is rounded to
 * whole satang and split into baht and satang, and each part above zero goes through
 * thaiInteger(), magnitudeWords() and belowMillion(), which work on integers only.
 */
#include "services/sound/thai_baht_speech.hpp"

#include <cmath>

#include "core/shell_errors.hpp"

namespace tamberlo {
namespace {

constexpr const char* kDigitWords[] = {"", "หนึ่ง", "สอง", "สาม", "สี่", "ห้า", "หก", "เจ็ด", "แปด", "เก้า"};
constexpr const char* kPlaceWords[] = {"", "สิบ", "ร้อย", "พัน", "หมื่น", "แสน"};
constexpr uint64_t kMillion = 1'000'000;

// The words of 1 to 999,999.
std::string belowMillion(uint64_t n) {
  const std::string digits = std::to_string(n);
  const size_t length = digits.size();
  std::string words;
  for (size_t i = 0; i < length; ++i) {
    const int d = digits[i] - '0';
    const size_t place = length - 1 - i;
    if (d == 0) continue;
    // Tens and a final one are irregular: 121 gives หนึ่งร้อย, ยี่สิบ, เอ็ด, and 11 gives สิบเอ็ด,
    // while a lone 1 stays หนึ่ง.
    if (place == 1) {
      words += d == 1 ? "สิบ" : d == 2 ? "ยี่สิบ" : std::string(kDigitWords[d]) + "สิบ";
    } else if (place == 0 && d == 1 && length >= 2) {
      words += "เอ็ด";
    } else {
      words += kDigitWords[d];
      if (place >= 2) words += kPlaceWords[place];
    }
  }
  return words;
}

// Recursion repeats ล้าน for each further factor of a million. 21,000,000 splits into 21 and 0 and
// reads ยี่สิบเอ็ดล้าน, with no zero word added.
std::string magnitudeWords(uint64_t n) {
  if (n == 0) return "ศูนย์";
  if (n < kMillion) return belowMillion(n);
  // The remainder reads as a number of its own: 1,000,001 ends in หนึ่ง.
  std::string words = magnitudeWords(n / kMillion) + "ล้าน";
  if (n % kMillion != 0) words += magnitudeWords(n % kMillion);
  return words;
}

// 2^63: the first satang count that no int64 holds.
constexpr double kSatangLimit = 9223372036854775808.0;

}  // namespace

std::string thaiInteger(int64_t n) {
  // Through the unsigned magnitude, so that the lowest int64 has one too.
  const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  return magnitudeWords(magnitude);
}

std::string thaiBahtSpeech(double amount) {
  if (!std::isfinite(amount)) throw InvalidArgumentError("amount to speak is not a finite number");
  // Rounding comes before the split, so 1.999 becomes 200 satang and reads as two baht, not as one
  // baht and 100 satang.
  const double satangCount = std::round(std::fabs(amount) * 100.0);
  // Must precede the cast, which is undefined for a value int64 cannot hold. It also catches a
  // finite amount that the factor of 100 made infinite.
  if (!(satangCount < kSatangLimit)) throw InvalidArgumentError("amount to speak is too large");
  const auto s = static_cast<int64_t>(satangCount);
  const int64_t baht = s / 100;
  const int64_t satang = s % 100;
  if (baht == 0 && satang == 0) return "ศูนย์บาท";
  std::string words;
  if (baht > 0) words += thaiInteger(baht) + "บาท";
  if (satang > 0) {
    if (baht == 0) words += "ศูนย์บาท";
    words += thaiInteger(satang) + "สตางค์";
  }
  return words;
}

std::string amountDueSpeech(double amount) { return "ยอดที่ต้องชำระ " + thaiBahtSpeech(amount); }

std::string changeSpeech(double change) { return "เงินทอน " + thaiBahtSpeech(change); }

}  // namespace tamberlo

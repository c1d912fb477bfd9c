/*
 * Checks the text and the picture of a PromptPay payment QR. Payloads are built from a receiver
 * and an amount and compared with full expected strings, then drawn as PNG and read back by a
 * decoder. The big table stores calls, and promptPayOutcome turns each result or FormatError into
 * one string, so accepted and refused input share a table. The picture tests look at the image
 * size, the box around the dark pixels and the decoded text.
 */
#include "services/payments/promptpay_qr.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/shell_errors.hpp"
#include "platform/time/format_error.hpp"
#include "tests/support/qr_reader.hpp"

namespace tamberlo {
namespace {

using testing::darkPixelBox;
using testing::decodePng;
using testing::readQrCodes;

constexpr const char* kBadTarget = "error: กรอกเบอร์พร้อมเพย์ 10 หลัก หรือเลขประจำตัวประชาชน/ภาษี 13 หลัก";
constexpr const char* kBadAmount = "error: ยอดชำระไม่ถูกต้อง";
// Each field is a two-digit tag, a two-digit length and the value. Tag 29 holds 37 characters and
// ends in the receiver, 0113 and 0066897654321; 5405 precedes the five characters 50.00, and 6304
// precedes the check value CA13.
constexpr const char* kMobile50 = "00020101021229370016A000000677010111011300668976543215303764540550.005802TH6304CA13";

// What a call gives, as one text: the result, or "error: " and the bare
// message of its format error.
std::string promptPayOutcome(const std::function<std::string()>& call) {
  // Only a FormatError becomes text. Another exception passes through and fails the test.
  try {
    return call();
  } catch (const FormatError& e) {
    return "error: " + e.message();
  }
}

// Returns the call instead of its result, so that a refusal is thrown inside promptPayOutcome and
// not while the table is being built.
std::function<std::string()> payload(std::string target, double amount) {
  return [=] { return PromptPayQr::buildPayload(target, amount); };
}

std::function<std::string()> validity(std::string text) {
  return [=] { return std::string(PromptPayQr::isValidId(text) ? "valid" : "invalid"); };
}

struct PayloadCase {
  const char* name;
  std::function<std::string()> call;
  std::string expected;
};

TEST(PromptPayQrTest, PayloadsReceiverIdsAmountsAndCheckValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Spellings of one mobile number must all end in kMobile50. 0066797654321 also has 13 digits,
  // but a 7 follows 0066, so it stays an id under tag 02. When target and amount are both bad, the
  // target's error wins. The largest amount's field starts at offset 60, after 6 + 6 + 41 + 7
  // characters, and takes 17: tag 54, length 13 and the 13 characters of 9999999999.99.
  const PayloadCase cases[] = {
      {"mobile", payload("0897654321", 50), kMobile50},
      {"national id", payload("3509901176543", 250.75),
       "00020101021229370016A0000006770101110213350990117654353037645406250.755802TH63041265"},
      {"e-wallet", payload("004999000111222", 99),
       "00020101021229390016A00000067701011103150049990001112225303764540599.005802TH63045001"},
      {"plus and blanks", payload("+66 89-765-4321", 50), kMobile50},
      {"brackets", payload("(089) 765 4321", 50), kMobile50},
      {"country code", payload("66897654321", 50), kMobile50},
      {"blanks around", payload("  0897654321\t", 50), kMobile50},
      {"0066 mobile", payload("0066897654321", 50), kMobile50},
      {"0066 then 7 is an id", [] { return PromptPayQr::normalizeTarget("0066797654321")->tag; }, "02"},
      {"landline", payload("0298765432", 50), kBadTarget},
      {"eight digits", payload("08976543", 50), kBadTarget},
      {"a letter", payload("089765432a", 50), kBadTarget},
      {"plus inside", payload("08+97654321", 50), kBadTarget},
      {"blank", payload("  ", 50), kBadTarget},
      {"landline invalid", validity("0298765432"), "invalid"},
      {"eight digits invalid", validity("08976543"), "invalid"},
      {"letter invalid", validity("089765432a"), "invalid"},
      {"mobile valid", validity("+66 89-765-4321"), "valid"},
      {"e-wallet valid", validity("004999000111222"), "valid"},
      {"amount 0", payload("0897654321", 0), kBadAmount},
      {"negative amount", payload("0897654321", -5), kBadAmount},
      {"not a number", payload("0897654321", nan), kBadAmount},
      {"infinite", payload("0897654321", INFINITY), kBadAmount},
      {"ten billion", payload("0897654321", 10'000'000'000.0), kBadAmount},
      {"target before amount", payload("0298765432", 0), kBadTarget},
      {"largest amount", [] { return PromptPayQr::buildPayload("0897654321", 9'999'999'999.99).substr(60, 17); },
       "54139999999999.99"},
      {"check value", [] { return PromptPayQr::crcText(PromptPayQr::crc16(std::string_view("123456789"))); }, "29B1"},
      {"small crc padded", [] { return PromptPayQr::crcText(0x0ABC); }, "0ABC"},
  };
  for (const auto& c : cases) EXPECT_EQ(promptPayOutcome(c.call), c.expected) << c.name;
}

TEST(PromptPayQrTest, PayloadCrcBelow0x1000KeepsItsLeadingZero) {
  // There is no end value: the search goes up from 1.00 in steps of 0.01 and stops at the first
  // payload whose CRC starts with a zero digit.
  for (int satang = 100;; ++satang) {
    const std::string text = PromptPayQr::buildPayload("0897654321", satang / 100.0);
    // The CRC covers all that stands before its own four digits, the 6304 included.
    const std::string body = text.substr(0, text.size() - 4);
    if (PromptPayQr::crc16(std::string_view(body)) >= 0x1000) continue;
    // The last eight characters are 6304 and the CRC, so these five end with the CRC's first
    // digit.
    EXPECT_EQ(text.substr(text.size() - 8, 5), "63040") << text;
    EXPECT_EQ(text.substr(text.size() - 4), PromptPayQr::crcText(PromptPayQr::crc16(std::string_view(body))));
    return;
  }
}

// A Thai character adds the low 8 bits of its code point, not its UTF-8 bytes.
TEST(PromptPayQrTest, CrcTakesTheLowBitsOfEachCharacter) {
  EXPECT_EQ(PromptPayQr::crc16(std::string_view("ร้าน")), PromptPayQr::crc16(std::u32string_view(U"\x23\x49\x32\x19")));
  // The length 04 counts code points, the tone mark among them, not the 12 bytes of UTF-8.
  EXPECT_EQ(PromptPayQr::tlv("59", "ร้าน"), "5904ร้าน");
}

struct PictureCase {
  int size;
  std::string text;
  // Light margin expected on each side, in pixels.
  int quietZone;
};

TEST(PromptPayQrTest, PictureReadsBackWithItsQuietZone) {
  const std::string payload = PromptPayQr::buildPayload("0897654321", 50);
  const PictureCase cases[] = {
      {50, "tamberlo", 4},
      {640, payload, 24},
      {900, payload, 24},
      {900, "ร้านทดสอบ https://example.com/m/0812345678", 24},
  };
  for (const auto& c : cases) {
    const QImage image = decodePng(PromptPayQr::toPng(c.text, c.size));
    ASSERT_FALSE(image.isNull()) << c.size;
    EXPECT_EQ(image.size(), QSize(c.size, c.size));
    // A QR code has finder patterns in three corners, so its dark pixels touch all four edges of
    // the inner square. Size 640 with a margin of 24 gives a box 592 wide.
    EXPECT_EQ(darkPixelBox(image), QRect(c.quietZone, c.quietZone, c.size - 2 * c.quietZone, c.size - 2 * c.quietZone))
        << c.size;
    EXPECT_EQ(readQrCodes(image), std::vector<std::string>{c.text}) << c.size;
  }
}

TEST(PromptPayQrTest, SmallestSizeHasAnInnerSquareOf32) {
  const QImage image = decodePng(PromptPayQr::toPng("tamberlo", 40));
  EXPECT_EQ(darkPixelBox(image), QRect(4, 4, 32, 32));
}

TEST(PromptPayQrTest, TextIsTrimmedAndBlankBecomesOneSpace) {
  EXPECT_EQ(readQrCodes(decodePng(PromptPayQr::toPng("  abc \n", 512))), std::vector<std::string>{"abc"});
  // Trimming leaves nothing of the three blanks, yet a readable code must still come out.
  const QImage blank = decodePng(PromptPayQr::toPng("   ", 512));
  ASSERT_EQ(blank.size(), QSize(512, 512));
  EXPECT_EQ(readQrCodes(blank), std::vector<std::string>{" "});
}

// No QR version holds it: the blank canvas, never a failure.
TEST(PromptPayQrTest, TextTooLongForAnyVersionGivesTheBlankCanvas) {
  // 8000 letters exceed what the largest QR version can store. The blank canvas is 640 square even
  // though 512 is asked for.
  const QImage image = decodePng(PromptPayQr::toPng(std::string(8000, 'x'), 512));
  ASSERT_EQ(image.size(), QSize(640, 640));
  EXPECT_TRUE(darkPixelBox(image).isEmpty());
}

TEST(PromptPayQrTest, SizeBelow32IsAnArgumentError) {
  EXPECT_THROW(PromptPayQr::toPng("abc", 31), InvalidArgumentError);
  EXPECT_NO_THROW(PromptPayQr::toPng("abc", 32));
}

}  // namespace
}  // namespace tamberlo

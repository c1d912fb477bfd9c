/*
 * Checks how a card command is carried through the status words of its answers, how the card's
 * Thai bytes become UTF-8 text, and how a name field is split. In the exchange tests a
 * ScriptedTransmit stands in for the reader: it hands out prepared answers in order and records
 * each command, so a case can compare both the returned data and the exact commands sent. The text
 * tests are plain tables from input to expected value.
 */
#include "services/hardware/thai_id_apdu.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "services/hardware/thai_id_card_data.hpp"

namespace tamberlo {
namespace {

// Answers the scripted responses in turn and keeps what was sent.
struct ScriptedTransmit {
  std::deque<Bytes> responses;
  std::vector<Bytes> sent;
  Bytes operator()(const Bytes& command) {
    sent.push_back(command);
    // An exchange that asks more often than scripted gets a bare 6F 00. The extra command is
    // already in sent by then, so it shows in the comparison.
    if (responses.empty()) return {0x6F, 0x00};
    Bytes next = responses.front();
    responses.pop_front();
    return next;
  }
};

const Bytes kIdDigits{'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', '3'};

// Takes data by value, so kIdDigits stays unchanged. Data 01 02 with 90 00 becomes 01 02 90 00.
Bytes withStatus(Bytes data, std::uint8_t sw1, std::uint8_t sw2) {
  data.push_back(sw1);
  data.push_back(sw2);
  return data;
}

TEST(ExchangeThaiIdApdu, FollowsTheStatusWords) {
  using thai_id_apdu::getResponse;
  using thai_id_apdu::kCitizenId;
  struct Case {
    const char* name;
    Bytes command;
    // Decides what an empty 90 00 means: with it the exchange asks once more through getResponse
    // for 0x0D (13) bytes, without it the empty answer is the result.
    bool readField;
    std::deque<Bytes> responses;
    Bytes data;
    std::vector<Bytes> sent;
  };
  // The last byte of the command is the length asked for. idShort asks for 5, the answer 6C 0D
  // names 13, and the same command must come back with only that byte changed.
  Bytes idAskedAgain = kCitizenId;
  idAskedAgain.back() = 0x0D;
  Bytes idShort = kCitizenId;
  idShort.back() = 0x05;
  const Case cases[] = {
      {"data with 90 00", kCitizenId, true, {withStatus(kIdDigits, 0x90, 0x00)}, kIdDigits, {kCitizenId}},
      {"61xx fetches so many",
       thai_id_apdu::kSelect,
       false,
       {{0x61, 0x0A}, withStatus({1, 2}, 0x90, 0x00)},
       {1, 2},
       {thai_id_apdu::kSelect, getResponse(0x0A)}},
      {"empty 90 00 then Get response",
       kCitizenId,
       true,
       {{0x90, 0x00}, withStatus(kIdDigits, 0x90, 0x00)},
       kIdDigits,
       {kCitizenId, getResponse(0x0D)}},
      {"empty twice gives nothing",
       kCitizenId,
       true,
       {{0x90, 0x00}, {0x90, 0x00}},
       {},
       {kCitizenId, getResponse(0x0D)}},
      {"empty 90 00 without readField", kCitizenId, false, {{0x90, 0x00}}, {}, {kCitizenId}},
      {"6Cxx asks again with Le",
       idShort,
       true,
       {{0x6C, 0x0D}, withStatus(kIdDigits, 0x90, 0x00)},
       kIdDigits,
       {idShort, idAskedAgain}},
      {"data kept across 61xx",
       kCitizenId,
       true,
       {withStatus({'1'}, 0x61, 0x02), withStatus({'2', '3'}, 0x90, 0x00)},
       {'1', '2', '3'},
       {kCitizenId, getResponse(0x02)}},
  };
  for (const auto& c : cases) {
    // std::ref hands over this very object, so sent can be read here after the call.
    ScriptedTransmit transmit{c.responses, {}};
    EXPECT_EQ(exchangeThaiIdApdu(c.command, std::ref(transmit), c.readField), c.data) << c.name;
    EXPECT_EQ(transmit.sent, c.sent) << c.name;
  }
}

TEST(ExchangeThaiIdApdu, Failures) {
  struct Case {
    const char* name;
    std::deque<Bytes> responses;
    std::string message;
  };
  // Each 61 10 makes the exchange ask again, and the twelfth such answer must end it. With a
  // higher limit the script would run out and 6F 00 would give another message.
  const std::deque<Bytes> endless(12, Bytes{0x61, 0x10});
  const Case cases[] = {
      {"short answer", {{0x90}}, "เครื่องอ่านตอบข้อมูลไม่ครบ"},
      {"no answer", {Bytes{}}, "เครื่องอ่านตอบข้อมูลไม่ครบ"},
      {"bad status", {{0x6A, 0x82}}, "บัตรตอบสถานะ 6a82"},
      {"status padded", {{0x69, 0x05}}, "บัตรตอบสถานะ 6905"},
      {"twelve 61xx", endless, "บัตรตอบซ้ำเกินกำหนด"},
      {"twelve 6Cxx", std::deque<Bytes>(12, Bytes{0x6C, 0x0D}), "บัตรตอบซ้ำเกินกำหนด"},
  };
  for (const auto& c : cases) {
    ScriptedTransmit transmit{c.responses, {}};
    try {
      exchangeThaiIdApdu(thai_id_apdu::kCitizenId, std::ref(transmit), true);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const ThaiIdCardReadException& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }
  ScriptedTransmit eleven{std::deque<Bytes>(11, Bytes{0x61, 0x01}), {}};
  eleven.responses.push_back({'7', 0x90, 0x00});
  // The twelfth exchange may still finish.
  EXPECT_EQ(exchangeThaiIdApdu(thai_id_apdu::kSelect, std::ref(eleven)), Bytes{'7'});
}

// A Thai byte lands at U+0E00 plus its distance from 0xA0, so 0xA1 gives U+0E01. Unassigned bytes
// vanish without leaving a blank, while zero bytes and tabs count as blanks: a run becomes one
// space, and blanks at either end are dropped.
TEST(Tis620, DecodesThaiAndFoldsBlanks) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::string text;
  };
  const Case cases[] = {
      {"ASCII as is", {'A', 'b', '#', '1'}, "Ab#1"},
      {"first and last consonants", {0xA1, 0xDA}, "\u0E01\u0E3A"},
      {"vowels and digits", {0xE0, 0xFB}, "\u0E40\u0E5B"},
      {"baht sign", {0xDF}, "\u0E3F"},
      {"holes vanish", {0xA1, 0xDB, 0xDC, 0xDD, 0xDE, 0xFC, 0xFD, 0xFE, 0xFF, 0x80, 0xA0, 0xA1}, "\u0E01\u0E01"},
      {"zero bytes and blanks fold", {' ', 0xA1, 0, 0, '\t', 0xA2, ' ', ' '}, "\u0E01 \u0E02"},
      {"only blanks", {0, 0, ' '}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(tis620(c.bytes), c.text) << c.name;
}

// Parts are trimmed and blank ones do not count. Three or more give title, first and last name,
// two give first and last, one gives the first name. Text with separators but no part is kept
// whole as the first name.
TEST(SplitName, TakesTitleFirstAndLast) {
  struct Case {
    const char* name;
    std::string text;
    ThaiIdName expected;
  };
  const Case cases[] = {
      {"empty middle name", "นาย#สมชาย##ใจดี", {"นาย", "สมชาย", "ใจดี"}},
      {"padded parts", " นาง # สมหญิง #  # รักไทย ", {"นาง", "สมหญิง", "รักไทย"}},
      {"middle name not kept", "นาย#เอ#บี#ซี", {"นาย", "เอ", "ซี"}},
      {"two parts", "สมชาย#ใจดี", {"", "สมชาย", "ใจดี"}},
      {"one part", "สมชาย", {"", "สมชาย", ""}},
      {"no part", "#  #", {"", "#  #", ""}},
      {"empty", "", {"", "", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitName(c.text), c.expected) << c.name;
}

}  // namespace
}  // namespace tamberlo

#pragma once

#include <functional>
#include <string>

#include "platform/codec/bytes.hpp"

namespace tamberlo {

// The card commands of a Thai national ID card read.
namespace thai_id_apdu {
inline const Bytes kSelect{0x00, 0xA4, 0x04, 0x00, 0x08, 0xA0, 0x00, 0x00, 0x00, 0x54, 0x48, 0x00, 0x01};
inline const Bytes kCitizenId{0x80, 0xB0, 0x00, 0x04, 0x02, 0x00, 0x0D};
inline const Bytes kThaiName{0x80, 0xB0, 0x00, 0x11, 0x02, 0x00, 0x64};
Bytes getResponse(std::uint8_t length);
}  // namespace thai_id_apdu

// Sends one command and answers its data, following the card's 61xx (more
// to fetch) and 6Cxx (ask again for so many) until 90 00. With `readField`,
// a 90 00 without data is followed by one Get response of the length asked.
// `transmit` answers the raw response: data, then the two status bytes.
// Failures throw ThaiIdCardReadException.
Bytes exchangeThaiIdApdu(const Bytes& command, const std::function<Bytes(const Bytes&)>& transmit,
                         bool readField = false);

// TIS-620 bytes as text, white space folded to single blanks and trimmed.
std::string tis620(const Bytes& bytes);

struct ThaiIdName {
  std::string title;
  std::string firstName;
  std::string lastName;
  bool operator==(const ThaiIdName&) const = default;
};

// The card's name field, its parts separated by "#".
ThaiIdName splitName(const std::string& text);

}  // namespace tamberlo

/*
 * Finds PC/SC readers and reads a Thai ID card through PcscApi, blocking the calling thread. The
 * names from listPcscReaders() go to resolvePcscReader(), and the name it picks goes to
 * readPcscCard(). Listing and reading each open a context of their own, closed by a guard object.
 * They differ on trouble: listing answers an empty list, reading throws with a message for the
 * user.
 */
#include "services/hardware/pcsc_card_read.hpp"

#include <cstdio>

#include "domain/models/common/record_text.hpp"
#include "platform/codec/utf8.hpp"
#include "services/hardware/thai_id_apdu.hpp"

namespace tamberlo {
namespace {

// A PC/SC code in a message: lower-case hexadecimal, no leading zeros.
std::string pcscFailure(const char* what, std::uint32_t code) {
  // Room for the eight digits of a 32-bit code and the terminator.
  char hex[12];
  std::snprintf(hex, sizeof hex, "%x", code);
  return std::string(what) + " (0x" + hex + ")";
}

// One byte per character.
std::string latin1ToUtf8(const std::string& bytes) {
  std::u32string text;
  // Going through unsigned char stops sign extension where char is signed: byte 0xE9 becomes
  // U+00E9, not 0xFFFFFFE9.
  for (char c : bytes) text += static_cast<char32_t>(static_cast<unsigned char>(c));
  return encodeUtf8(text);
}

// Names end in a zero byte, the list in a second one (or at the length).
std::vector<std::string> splitReaderNames(const std::string& chars) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < chars.size() && chars[start] != '\0') {
    // find() gives npos when the last name has no terminator; min() turns that into the size, so
    // end + 1 leaves the loop instead of wrapping to 0.
    const std::size_t end = std::min(chars.find('\0', start), chars.size());
    std::string name = trimWhitespace(latin1ToUtf8(chars.substr(start, end - start)));
    if (!name.empty()) names.push_back(std::move(name));
    start = end + 1;
  }
  return names;
}

// Releases the context on every way out.
class PcscContext {
 public:
  // Build it only after establish() has succeeded, since the destructor releases whatever it was
  // given.
  PcscContext(PcscApi& pcsc, PcscApi::Context context) : pcsc_(pcsc), context_(context) {}
  ~PcscContext() { pcsc_.release(context_); }
  // A copy would release the same context twice.
  PcscContext(const PcscContext&) = delete;
  PcscContext& operator=(const PcscContext&) = delete;
  PcscApi::Context get() const { return context_; }

 private:
  PcscApi& pcsc_;
  PcscApi::Context context_;
};

// Resets the card on every way out.
class PcscCardConnection {
 public:
  PcscCardConnection(PcscApi& pcsc, PcscApi::Card card, std::uint32_t protocol)
      : pcsc_(pcsc), card_(card), protocol_(protocol) {}
  ~PcscCardConnection() { pcsc_.disconnect(card_); }
  PcscCardConnection(const PcscCardConnection&) = delete;
  PcscCardConnection& operator=(const PcscCardConnection&) = delete;

  // Judges only the service's result code; the card's own status bytes stay at the end of the
  // response for exchangeThaiIdApdu() to read.
  Bytes transmit(const Bytes& command) {
    Bytes response;
    const std::uint32_t code = pcsc_.transmit(card_, protocol_, command, response);
    if (code != 0) throw ThaiIdCardReadException(pcscFailure("ส่งคำสั่งบัตรไม่สำเร็จ", code));
    return response;
  }

  Bytes readField(const Bytes& command) {
    return exchangeThaiIdApdu(
        command, [this](const Bytes& bytes) { return transmit(bytes); }, true);
  }

 private:
  PcscApi& pcsc_;
  PcscApi::Card card_;
  std::uint32_t protocol_;
};

std::string citizenIdOf(const Bytes& field) {
  // Padding and other non-digits are dropped before counting, so 13 digits followed by blanks pass
  // while 12 digits throw.
  std::string digits = keepAsciiDigits(std::string(field.begin(), field.end()));
  if (digits.size() != 13) throw ThaiIdCardReadException("อ่านเลขบัตรไม่ครบ 13 หลัก");
  return digits;
}

}  // namespace

std::vector<std::string> listPcscReaders(PcscApi& pcsc) {
  try {
    PcscApi::Context opened = 0;
    if (pcsc.establish(opened) != 0) return {};
    PcscContext context(pcsc, opened);
    std::uint32_t length = 0;
    // A failed length query is tolerated as long as it still reported a length.
    if (pcsc.list(context.get(), nullptr, length) != 0 && length == 0) return {};
    // At least one byte, so that a reported length of 0 still gives the second call a real buffer
    // and capacity.
    std::string chars(std::max<std::uint32_t>(length, 1), '\0');
    length = static_cast<std::uint32_t>(chars.size());
    if (pcsc.list(context.get(), chars.data(), length) != 0) return {};
    // The second call may report another length than the first; min() only ever shortens the
    // string.
    chars.resize(std::min<std::size_t>(length, chars.size()));
    return splitReaderNames(chars);
  } catch (...) {
    return {};
  }
}

std::string resolvePcscReader(const std::vector<std::string>& readers, const ThaiIdCardReaderConfig& config) {
  const PrinterDeviceConfig& device = config.device;
  const std::string wanted = trimWhitespace(isBlank(device.deviceName) ? device.macAddress : device.deviceName);
  if (!wanted.empty()) {
    for (const std::string& reader : readers) {
      if (reader == wanted) return reader;
    }
  }
  // A configured name that is not found still falls back to a sole reader; with two or more the
  // choice is left empty, not guessed.
  return readers.size() == 1 ? readers.front() : std::string();
}

ThaiIdCardData readPcscCard(PcscApi& pcsc, const std::string& reader) {
  PcscApi::Context opened = 0;
  if (const std::uint32_t code = pcsc.establish(opened); code != 0) {
    throw ThaiIdCardReadException(pcscFailure("เปิด Smart Card service ไม่สำเร็จ", code));
  }
  PcscContext context(pcsc, opened);
  PcscApi::Card card = 0;
  std::uint32_t protocol = 0;
  if (const std::uint32_t code = pcsc.connect(context.get(), reader, card, protocol); code != 0) {
    throw ThaiIdCardReadException(pcscFailure("เชื่อมต่อเครื่องอ่านไม่ได้", code));
  }
  // Declared after the context, so it is destroyed first: the card is disconnected while its
  // context is still open, also when a read below throws.
  PcscCardConnection connection(pcsc, card, protocol);
  // Selects the card's application, which the field reads below depend on; the data it returns is
  // not used.
  exchangeThaiIdApdu(thai_id_apdu::kSelect, [&connection](const Bytes& bytes) { return connection.transmit(bytes); });
  ThaiIdCardData data;
  data.citizenId = citizenIdOf(connection.readField(thai_id_apdu::kCitizenId));
  const ThaiIdName name = splitName(tis620(connection.readField(thai_id_apdu::kThaiName)));
  data.titleTh = name.title;
  data.firstNameTh = name.firstName;
  data.lastNameTh = name.lastName;
  return data;
}

}  // namespace tamberlo

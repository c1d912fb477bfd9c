/*
 * Maps each PcscApi operation onto its pcsclite call, converting between the interface's types and
 * the library's own. Contexts, cards, protocols and lengths are copied back whatever the result,
 * so callers must check the returned code before using them.
 */
#include "services/hardware/pcsc_lite.hpp"

#include <PCSC/winscard.h>
#include <PCSC/wintypes.h>

namespace tamberlo {
namespace {

// pcsclite's LONG and DWORD are 64 bits wide here; codes are 32-bit.
std::uint32_t code(LONG result) { return static_cast<std::uint32_t>(result); }

// Bounds data and status bytes together; a short APDU answer needs at most 256 + 2 = 258.
constexpr DWORD kReceiveCapacity = 512;

}  // namespace

std::uint32_t PcscLite::establish(Context& context) {
  SCARDCONTEXT opened = 0;
  const LONG result = SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &opened);
  context = static_cast<Context>(opened);
  return code(result);
}

std::uint32_t PcscLite::release(Context context) { return code(SCardReleaseContext(context)); }

std::uint32_t PcscLite::list(Context context, char* buffer, std::uint32_t& length) {
  // With a buffer this is its capacity going in and the characters used coming out; without one it
  // is output only.
  DWORD chars = buffer ? length : 0;
  const LONG result = SCardListReaders(context, nullptr, buffer, &chars);
  length = static_cast<std::uint32_t>(chars);
  return code(result);
}

std::uint32_t PcscLite::connect(Context context, const std::string& reader, Card& card, std::uint32_t& protocol) {
  SCARDHANDLE handle = 0;
  DWORD active = 0;
  const LONG result = SCardConnect(context, reader.c_str(), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1,
                                   &handle, &active);
  card = static_cast<Card>(handle);
  protocol = static_cast<std::uint32_t>(active);
  return code(result);
}

std::uint32_t PcscLite::disconnect(Card card) { return code(SCardDisconnect(card, SCARD_RESET_CARD)); }

std::uint32_t PcscLite::transmit(Card card, std::uint32_t protocol, const Bytes& command, Bytes& response) {
  // Must name the protocol that connect() reported, because T=0 and T=1 carry commands
  // differently.
  const SCARD_IO_REQUEST header{protocol, sizeof(SCARD_IO_REQUEST)};
  SCARD_IO_REQUEST received = header;
  response.assign(kReceiveCapacity, 0);
  DWORD length = kReceiveCapacity;
  const LONG result = SCardTransmit(card, &header, command.data(), command.size(), &received, response.data(), &length);
  // Cut to what arrived, since exchangeThaiIdApdu() takes the last two bytes as the status and
  // would read the zero padding instead.
  response.resize(result == SCARD_S_SUCCESS ? length : 0);
  return code(result);
}

}  // namespace tamberlo

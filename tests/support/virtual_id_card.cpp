/*
 * Acts as the card end of a vpcd reader and asks the PC/SC service what it sees there.
 * Constructing a card connects to the reader's port and starts a thread, which reads a frame,
 * records it, looks up its scripted reply and writes that back until the socket ends. The list of
 * received commands is shared with the test's thread and guarded by mutex_. The free functions
 * find the readers in vpcd's configuration and wait for a card to appear or leave.
 */
#include "tests/support/virtual_id_card.hpp"

#include <PCSC/winscard.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "services/hardware/pcsc_card_read.hpp"
#include "services/hardware/pcsc_lite.hpp"

namespace tamberlo::testing {
namespace {

// A Thai ID card's answer to reset: T=0, seven historical bytes.
const Bytes kThaiIdAtr{0x3B, 0x67, 0x00, 0x00, 0x73, 0x20, 0x00, 0x6C, 0x68, 0x90, 0x00};

constexpr std::uint8_t kAtrRequest = 4;

// A quoted value ends at its closing quote, so "A B" # x gives A B; an unclosed one runs to the
// end of the line.
std::string quotedOrBare(std::string value) {
  const auto first = value.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  value = value.substr(first);
  if (!value.empty() && value.front() == '"') {
    const auto close = value.find('"', 1);
    return value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  // If nothing but a carriage return is left, last is npos and npos + 1 wraps to 0, giving an
  // empty string.
  const auto last = value.find_last_not_of(" \t\r");
  return value.substr(0, last + 1);
}

// A stream may hand over a frame in pieces, so one recv is not enough; end of stream and errors
// both answer false.
bool readAll(int socket, std::uint8_t* into, std::size_t size) {
  while (size > 0) {
    const ssize_t got = ::recv(socket, into, size, 0);
    if (got <= 0) return false;
    into += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

VpcdReader vpcdReader(int index) {
  std::ifstream conf("/etc/reader.conf.d/vpcd");
  VpcdReader reader;
  std::string line;
  while (std::getline(conf, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    std::string rest;
    std::getline(words, rest);
    if (key == "FRIENDLYNAME") reader.friendlyName = quotedOrBare(rest);
    // Base 0 lets stol take hexadecimal or decimal: 0x10 with index 1 gives port 17.
    if (key == "CHANNELID") reader.port = static_cast<int>(std::stol(quotedOrBare(rest), nullptr, 0)) + index;
  }
  return reader;
}

std::vector<std::string> vpcdReaderNames() {
  PcscLite pcsc;
  const std::string prefix = vpcdReader(0).friendlyName;
  std::vector<std::string> names;
  for (const std::string& reader : listPcscReaders(pcsc)) {
    // An empty prefix would match any name, so without a vpcd entry the list stays empty.
    if (!prefix.empty() && reader.rfind(prefix, 0) == 0) names.push_back(reader);
  }
  return names;
}

bool waitForCardState(const std::string& reader, bool present, std::chrono::milliseconds limit) {
  SCARDCONTEXT context = 0;
  if (SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &context) != SCARD_S_SUCCESS) return false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  SCARD_READERSTATE state{};
  state.szReader = reader.c_str();
  // Unaware makes the first call report the present state at once instead of waiting for a change.
  state.dwCurrentState = SCARD_STATE_UNAWARE;
  bool reached = false;
  while (!reached) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    const LONG result = SCardGetStatusChange(context, static_cast<DWORD>(left.count()), &state, 1);
    if (result != SCARD_S_SUCCESS) break;
    // Handing back the state just seen makes the next call wait for a change from it.
    state.dwCurrentState = state.dwEventState & ~SCARD_STATE_CHANGED;
    reached = ((state.dwEventState & SCARD_STATE_PRESENT) != 0) == present;
  }
  SCardReleaseContext(context);
  return reached;
}

VirtualIdCard::VirtualIdCard(int port, std::vector<CardExchange> script, bool silent)
    : silent_(silent), script_(std::move(script)) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // Set before the thread starts, because serve reads from socket_ straight away.
    socket_ = fd;
    thread_ = std::thread([this] { serve(); });
  } else if (fd >= 0) {
    ::close(fd);
  }
}

// The shutdown ends a recv the thread is blocked in, so join can return; the descriptor is closed
// once nothing uses it.
VirtualIdCard::~VirtualIdCard() {
  if (socket_ < 0) return;
  ::shutdown(socket_, SHUT_RDWR);
  thread_.join();
  ::close(socket_);
}

std::vector<Bytes> VirtualIdCard::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void VirtualIdCard::serve() {
  Bytes frame;
  while (readFrame(frame)) {
    // Power off, power on and reset need no answer.
    if (frame.size() == 1) {
      if (frame[0] == kAtrRequest) writeFrame(kThaiIdAtr);
      continue;
    }
    {
      // Recorded before the answer goes out, so a test that has the reply also finds the command.
      std::lock_guard lock(mutex_);
      received_.push_back(frame);
    }
    if (!silent_) writeFrame(answer(frame));
  }
}

bool VirtualIdCard::readFrame(Bytes& frame) {
  std::uint8_t length[2];
  if (!readAll(socket_, length, 2)) return false;
  // Big-endian length: bytes 01 05 make a frame of 261 bytes.
  frame.assign(static_cast<std::size_t>(length[0] << 8 | length[1]), 0);
  return frame.empty() || readAll(socket_, frame.data(), frame.size());
}

void VirtualIdCard::writeFrame(const Bytes& frame) {
  Bytes out{static_cast<std::uint8_t>(frame.size() >> 8), static_cast<std::uint8_t>(frame.size() & 0xFF)};
  out.insert(out.end(), frame.begin(), frame.end());
  ::send(socket_, out.data(), out.size(), MSG_NOSIGNAL);
}

Bytes VirtualIdCard::answer(const Bytes& command) {
  // next_ moves on a match alone, so a stray command leaves the same exchange waiting.
  if (next_ < script_.size() && script_[next_].command == command) return script_[next_++].response;
  return {0x6D, 0x00};
}

Bytes thaiIdNameField(const Bytes& tis620Hashed) {
  Bytes field = tis620Hashed;
  // Also cuts a name longer than 100 bytes.
  field.resize(100, ' ');
  return field;
}

}  // namespace tamberlo::testing

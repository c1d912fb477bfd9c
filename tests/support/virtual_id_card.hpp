#pragma once
// A Thai ID card in one of vpcd's virtual readers: it connects to the
// reader's loopback port and speaks vpcd's frames (a two-byte big-endian
// length, then an APDU; a one-byte frame is power off, power on, reset or
// a request for the ATR), answering APDUs from a script.
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/codec/bytes.hpp"

namespace tamberlo::testing {

// One scripted exchange: the command the card expects and its answer.
struct CardExchange {
  Bytes command;
  Bytes response;
};

// The virtual readers the installed vpcd offers, by index: the reader's
// PC/SC name prefix and its port, from the reader.conf.d entry.
struct VpcdReader {
  std::string friendlyName;
  int port = 0;
};
// Empty friendlyName when vpcd is not configured.
VpcdReader vpcdReader(int index);

// The PC/SC names of the vpcd readers the running smart-card service lists.
std::vector<std::string> vpcdReaderNames();

// Waits, under `limit`, until `reader` reports a card present (or absent).
bool waitForCardState(const std::string& reader, bool present,
                      std::chrono::milliseconds limit = std::chrono::seconds(20));

class VirtualIdCard {
 public:
  // Answers the script's exchanges in order; a command off the script is
  // answered 6D 00. With `silent`, APDUs are taken and never answered.
  VirtualIdCard(int port, std::vector<CardExchange> script, bool silent = false);
  ~VirtualIdCard();
  VirtualIdCard(const VirtualIdCard&) = delete;
  VirtualIdCard& operator=(const VirtualIdCard&) = delete;

  bool connected() const { return socket_ >= 0; }
  // The commands received so far.
  std::vector<Bytes> received() const;

 private:
  void serve();
  bool readFrame(Bytes& frame);
  void writeFrame(const Bytes& frame);
  Bytes answer(const Bytes& command);

  int socket_ = -1;
  bool silent_;
  std::vector<CardExchange> script_;
  std::size_t next_ = 0;
  mutable std::mutex mutex_;
  std::vector<Bytes> received_;
  std::thread thread_;
};

// The card's TIS-620 name field: title, first, middle and last name
// separated by "#", blank padded to the field's 100 bytes.
Bytes thaiIdNameField(const Bytes& tis620Hashed);

}  // namespace tamberlo::testing

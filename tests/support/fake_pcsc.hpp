/*
 * Stands in for PcscApi so that card-reading code can run against set readers and answers. The
 * result codes, reader names and card function steer the calls, while the open counts, connected
 * names and sent commands show what the caller did and whether it closed what it opened. The
 * methods share one mutex, and transmit can park on a condition variable until letCardAnswer.
 */
#pragma once
// The smart-card operations without a smart-card service: readers by name,
// a card answering by a function, and what was asked, for any thread.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "services/hardware/pcsc_api.hpp"

namespace tamberlo::testing {

class FakePcsc : public PcscApi {
 public:
  std::uint32_t establish(Context& context) override {
    std::lock_guard lock(mutex_);
    context = 7;
    if (establishCode == 0) ++openContexts;
    return establishCode;
  }
  std::uint32_t release(Context) override {
    std::lock_guard lock(mutex_);
    --openContexts;
    return 0;
  }
  std::uint32_t list(Context, char* buffer, std::uint32_t& length) override {
    std::lock_guard lock(mutex_);
    // Builds a list that ends in two NULs: readers A and BC give A, NUL, B, C, NUL, NUL, so length
    // becomes 6. A null buffer only asks for that length.
    std::string chars;
    for (const std::string& reader : readers) chars += reader + '\0';
    chars += '\0';
    if (readers.empty()) return length = 0, 0x8010002Eu;  // SCARD_E_NO_READERS_AVAILABLE
    if (buffer && length >= chars.size()) chars.copy(buffer, chars.size());
    length = static_cast<std::uint32_t>(chars.size());
    return 0;
  }
  std::uint32_t connect(Context, const std::string& reader, Card& card, std::uint32_t& protocol) override {
    std::lock_guard lock(mutex_);
    connectedTo.push_back(reader);
    if (connectCode != 0) return connectCode;
    card = 11;
    protocol = 2;
    ++openCards;
    return 0;
  }
  std::uint32_t disconnect(Card) override {
    std::lock_guard lock(mutex_);
    --openCards;
    return 0;
  }
  std::uint32_t transmit(Card, std::uint32_t, const Bytes& command, Bytes& response) override {
    std::unique_lock lock(mutex_);
    // Recorded before the wait, so a test sees the command while the card is still held; the wait
    // gives up the mutex meanwhile.
    sent.push_back(command);
    held_.wait(lock, [this] { return !holdsCard; });
    if (transmitCode != 0) return transmitCode;
    // The function runs with the mutex held, so it must not call locked() or another method of
    // this fake.
    response = card ? card(command) : Bytes{0x6A, 0x82};
    return 0;
  }

  // Lets transmits that wait on `holdsCard` go on.
  void letCardAnswer() {
    {
      std::lock_guard lock(mutex_);
      holdsCard = false;
    }
    held_.notify_all();
  }

  template <class F>
  auto locked(F f) {
    std::lock_guard lock(mutex_);
    return f();
  }

  // Set before use, read through locked() while reads may run.
  std::vector<std::string> readers;
  std::uint32_t establishCode = 0;
  std::uint32_t connectCode = 0;
  std::uint32_t transmitCode = 0;
  bool holdsCard = false;
  std::function<Bytes(const Bytes&)> card;
  std::vector<std::string> connectedTo;
  std::vector<Bytes> sent;
  int openContexts = 0;
  int openCards = 0;

 private:
  std::mutex mutex_;
  std::condition_variable held_;
};

}  // namespace tamberlo::testing

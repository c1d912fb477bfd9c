#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// A receipt number a person can read off the slip and type back in:
// YYMMDD (local date), SS (station 1..99), NNNN (sequence, at least four).
class ReceiptNumber {
 public:
  struct Parsed {
    std::string dayKey;
    int64_t sequence = 0;
    int station = 0;
    bool operator==(const Parsed&) const = default;
  };

  explicit ReceiptNumber(std::string text) : text_(std::move(text)) {}

  static ReceiptNumber fromDay(const DateTime& localTime, int64_t sequence, int station);
  static std::string dayKey(const DateTime& localTime);
  static std::optional<Parsed> parse(const std::string& text);
  static int clampStation(int station);

  const std::string& text() const { return text_; }
  bool operator==(const ReceiptNumber&) const = default;

 private:
  std::string text_;
};

// Hands out the next sequence per shop, day and station. Counters live in
// memory for the run and are mirrored in the preferences store so a restart
// on the same day continues the sequence: each goes to storage with the
// store's next write (the sale's row). next() fails (StateError) when the
// store refuses the counter.
class ReceiptNumberIssuer {
 public:
  explicit ReceiptNumberIssuer(Preferences& prefs) : prefs_(prefs) {}

  Future<std::string> next(const DateTime& time, const std::string& shopId, int station);
  bool hasCounter(const DateTime& time, const std::string& shopId, int station) const;
  void seedFrom(const std::vector<std::string>& receiptNumbers, int station, const std::string& shopId);
  Future<void> hydratePersisted(const DateTime& time, const std::string& shopId, int station);

  static std::string prefsKey(const std::string& shopId, const std::string& dayKey, int station);

 private:
  static std::string memKey(const std::string& shopId, const std::string& dayKey, int station);
  int64_t counter(const std::string& key) const;
  bool persistSeq(const std::string& dayKey, int64_t sequence, const std::string& shopId, int station);

  Preferences& prefs_;
  std::map<std::string, int64_t> counters_;
};

}  // namespace tamberlo

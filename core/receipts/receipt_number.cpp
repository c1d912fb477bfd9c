#include "core/receipts/receipt_number.hpp"

#include <algorithm>
#include <regex>

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"

namespace tamberlo {
namespace {

std::string padded(int64_t value, size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

}  // namespace

int ReceiptNumber::clampStation(int station) { return std::clamp(station, 1, 99); }

std::string ReceiptNumber::dayKey(const DateTime& localTime) {
  const auto f = localTime.toLocal().fields();
  const int yy = ((f.year % 100) + 100) % 100;
  return padded(yy, 2) + padded(f.month, 2) + padded(f.day, 2);
}

ReceiptNumber ReceiptNumber::fromDay(const DateTime& localTime, int64_t sequence, int station) {
  return ReceiptNumber(dayKey(localTime) + padded(clampStation(station), 2) + padded(sequence, 4));
}

std::optional<ReceiptNumber::Parsed> ReceiptNumber::parse(const std::string& text) {
  static const std::regex withStation("^([0-9]{6})([0-9]{2})([0-9]{4})$");
  static const std::regex withoutStation("^([0-9]{6})([0-9]{4})$");
  static const std::regex legacy("^R-([0-9]{6})-([0-9]+)$");
  std::smatch m;
  if (std::regex_match(text, m, withStation)) return Parsed{m[1], std::stoll(m[3]), std::stoi(m[2])};
  if (std::regex_match(text, m, withoutStation)) return Parsed{m[1], std::stoll(m[2]), 1};
  if (std::regex_match(text, m, legacy)) {
    if (m[2].length() > 18) return std::nullopt;  // beyond any sequence we could hold
    return Parsed{m[1], std::stoll(m[2]), 1};
  }
  return std::nullopt;
}

std::string ReceiptNumberIssuer::memKey(const std::string& shopId, const std::string& dayKey, int station) {
  return shopId + "_" + dayKey + "_" + std::to_string(station);
}

std::string ReceiptNumberIssuer::prefsKey(const std::string& shopId, const std::string& dayKey, int station) {
  return std::string(pref_keys::kReceiptSeqPrefix) + memKey(shopId, dayKey, station);
}

int64_t ReceiptNumberIssuer::counter(const std::string& key) const {
  auto it = counters_.find(key);
  return it == counters_.end() ? 0 : it->second;
}

bool ReceiptNumberIssuer::hasCounter(const DateTime& time, const std::string& shopId, int station) const {
  return counter(memKey(shopId, ReceiptNumber::dayKey(time), ReceiptNumber::clampStation(station))) > 0;
}

void ReceiptNumberIssuer::seedFrom(const std::vector<std::string>& receiptNumbers, int station,
                                   const std::string& shopId) {
  for (const auto& text : receiptNumbers) {
    auto parsed = ReceiptNumber::parse(text);
    if (!parsed || parsed->station != station) continue;
    const auto key = memKey(shopId, parsed->dayKey, station);
    if (parsed->sequence > counter(key)) counters_[key] = parsed->sequence;
  }
}

Future<void> ReceiptNumberIssuer::hydratePersisted(const DateTime& time, const std::string& shopId, int station) {
  const auto day = ReceiptNumber::dayKey(time);
  const int clamped = ReceiptNumber::clampStation(station);
  const auto key = memKey(shopId, day, clamped);
  try {
    const int64_t stored = prefs_.getInt(prefsKey(shopId, day, clamped)).value_or(0);
    if (stored > counter(key)) counters_[key] = stored;
  } catch (...) {
    // An unreadable store leaves the counter as it was.
  }
  return Future<void>::done();
}

Future<std::string> ReceiptNumberIssuer::next(const DateTime& time, const std::string& shopId, int station) {
  const auto day = ReceiptNumber::dayKey(time);
  const int clamped = ReceiptNumber::clampStation(station);
  const auto key = memKey(shopId, day, clamped);
  Future<void> ready = counter(key) < 1 ? hydratePersisted(time, shopId, clamped) : Future<void>::done();
  return ready.then([this, time, shopId, clamped, day, key] {
    // Read, add and store without a wait between, so overlapping sales differ.
    const int64_t value = counter(key) + 1;
    counters_[key] = value;
    // A number the store did not keep could be issued again after a
    // restart: the sale that would carry it stops here, and the number goes
    // to the next sale, so the sequence keeps no gap.
    if (!persistSeq(day, value, shopId, clamped)) {
      counters_[key] = value - 1;
      throw StateError("บันทึกข้อมูลในเครื่องไม่สำเร็จ");
    }
    return ReceiptNumber::fromDay(time, value, clamped).text();
  });
}

bool ReceiptNumberIssuer::persistSeq(const std::string& dayKey, int64_t sequence, const std::string& shopId,
                                     int station) {
  try {
    // Rides in the transaction of the next write, the sale's own row: no
    // sale is ever stored without the counter that numbered it.
    return prefs_.stage(prefsKey(shopId, dayKey, station), sequence);
  } catch (...) {
    return false;
  }
}

}  // namespace tamberlo

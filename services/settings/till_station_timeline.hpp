#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/time/date_time.hpp"

namespace tamberlo {

// The station numbers this device has sold under, each from the moment it
// was stored, so that a bill keeps counting as this till's after the number
// changed. Without a recorded change the device has only ever had `current`.
class TillStationTimeline {
 public:
  struct Change {
    int station = 0;
    DateTime since;
    bool operator==(const Change&) const = default;
  };
  // A device keeps its few last numbers; older ones are long closed shifts.
  static constexpr std::size_t kKeptChanges = 20;

  explicit TillStationTimeline(int current, std::vector<Change> changes = {});

  // The number the device sold under at `at`: the change in force then, or
  // the earliest known number before any change.
  int stationAt(const DateTime& at) const;
  const std::vector<Change>& changes() const { return changes_; }

  // The changes once `station` is stored at `at` over `previous`; the first
  // change also records the number that held before it.
  static std::vector<Change> recorded(std::vector<Change> changes, int previous, int station, const DateTime& at);
  // A JSON list of {"station", "since"}; unreadable text gives no change.
  static std::vector<Change> parse(const std::string& text);
  static std::string write(const std::vector<Change>& changes);

 private:
  int current_;
  std::vector<Change> changes_;
};

}  // namespace tamberlo

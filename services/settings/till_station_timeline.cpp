/*
 * Turns a device's station-number changes into an answer for any instant, and carries them to and
 * from JSON text. The list that recorded() extends can go through write() and parse() and back
 * into the constructor, which sorts it by time; stationAt() relies on that order.
 */
#include "services/settings/till_station_timeline.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace tamberlo {

TillStationTimeline::TillStationTimeline(int current, std::vector<Change> changes)
    : current_(current), changes_(std::move(changes)) {
  std::stable_sort(changes_.begin(), changes_.end(),
                   [](const Change& a, const Change& b) { return a.since.isBefore(b.since); });
}

// Walks forward and stops at the first change later than `at`, so a change counts from its own
// instant on. With 1 since 08:00 and 3 since 12:00, 11:59 gives 1, 12:00 gives 3, and 07:00 falls
// back to the front entry, 1.
int TillStationTimeline::stationAt(const DateTime& at) const {
  if (changes_.empty()) return current_;
  int station = changes_.front().station;
  for (const Change& change : changes_) {
    if (at.isBefore(change.since)) break;
    station = change.station;
  }
  return station;
}

std::vector<TillStationTimeline::Change> TillStationTimeline::recorded(std::vector<Change> changes, int previous,
                                                                       int station, const DateTime& at) {
  if (changes.empty()) {
    if (previous == station) return changes;
    // Dated at the epoch so the old number covers all earlier sales: going from 1 to 3 yields {1,
    // epoch}, {3, at}.
    changes.push_back({previous, DateTime::fromMicrosecondsSinceEpoch(0, true)});
  } else if (changes.back().station == station) {
    return changes;
  }
  changes.push_back({station, at});
  // Drops from the front, the oldest if the list came in time order; a 21st entry pushes out the
  // first.
  if (changes.size() > kKeptChanges) changes.erase(changes.begin(), changes.end() - kKeptChanges);
  return changes;
}

std::vector<TillStationTimeline::Change> TillStationTimeline::parse(const std::string& text) {
  // With exceptions off, malformed text yields a discarded value, which is not an array and so
  // ends as an empty list.
  const auto json = nlohmann::ordered_json::parse(text, nullptr, false);
  std::vector<Change> changes;
  if (!json.is_array()) return changes;
  for (const auto& item : json) {
    if (!item.is_object() || !item.contains("station") || !item["station"].is_number_integer()) continue;
    if (!item.contains("since") || !item["since"].is_string()) continue;
    const auto since = DateTime::tryParse(item["since"].get<std::string>());
    if (since) changes.push_back({item["station"].get<int>(), *since});
  }
  return changes;
}

std::string TillStationTimeline::write(const std::vector<Change>& changes) {
  auto json = nlohmann::ordered_json::array();
  for (const Change& change : changes) {
    json.push_back({{"station", change.station}, {"since", change.since.toUtc().toIso8601String()}});
  }
  return json.dump();
}

}  // namespace tamberlo

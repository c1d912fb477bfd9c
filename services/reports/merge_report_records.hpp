#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/time/date_time.hpp"

namespace tamberlo {

// This device's rows laid over the cloud's, by id: a local row takes the
// id when the cloud row has no time stamp or one at or before its own
// (equal stamps: the device wins); a local row without a stamp never
// replaces a stamped one. Cloud order first, new local rows at the end.
template <class T, class IdOf, class TimeOf>
std::vector<T> mergeReportRecords(const std::vector<T>& cloudRows, const std::vector<T>& localRows, IdOf idOf,
                                  TimeOf timeOf) {
  std::vector<T> merged;
  std::unordered_map<std::string, size_t> indexById;
  const auto place = [&](const T& row) {
    const auto [it, added] = indexById.try_emplace(std::string(idOf(row)), merged.size());
    if (added) {
      merged.push_back(row);
    } else {
      merged[it->second] = row;
    }
  };
  for (const T& row : cloudRows) place(row);
  for (const T& row : localRows) {
    const auto it = indexById.find(std::string(idOf(row)));
    if (it != indexById.end()) {
      const std::optional<DateTime> mapped = timeOf(merged[it->second]);
      const std::optional<DateTime> local = timeOf(row);
      if (mapped && (!local || local->isBefore(*mapped))) continue;
    }
    place(row);
  }
  return merged;
}

}  // namespace tamberlo

#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tamberlo {

// A location string split into its path and its query values (decoded);
// a fragment is dropped.
struct Location {
  std::string path;
  std::map<std::string, std::string> query;

  static Location parse(std::string_view text);
  // The query value of `key`, or `fallback` when the query has none.
  std::string queryValue(const std::string& key, std::string fallback = {}) const;
};

}  // namespace tamberlo

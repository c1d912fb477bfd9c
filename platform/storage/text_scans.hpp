#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace tamberlo {

// A store whose texts worker threads can read while the store goes on being
// used on its own thread: a large collection is read and decoded off the
// loop, without a copy of its text.
class TextScans {
 public:
  using Visitor = std::function<void(std::string_view key, std::string_view text)>;
  // Hands `visit` its texts in store order, each valid during the call only;
  // answers false when it could not read.
  using Scan = std::function<bool(const Visitor& visit)>;

  virtual ~TextScans() = default;
  // Up to `parts` scans of the texts under `prefix` stored after the cursor
  // `from` (see Preferences::stringsWithPrefix); the parts in turn cover
  // them all, in store order. Each may run on a thread of its own.
  virtual std::vector<Scan> textScans(std::string_view prefix, int64_t from, size_t parts) const = 0;
};

}  // namespace tamberlo

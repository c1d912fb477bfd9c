#pragma once

#include <string>

#include "platform/cloud/document_snapshot.hpp"

namespace tamberlo {

// What the operator's `systemControl/public` document says: maintenance is
// on only for the flag true, and the message is any value's text form (the
// empty text when absent or null). A missing document counts as empty.
struct SystemControl {
  static constexpr const char* kPath = "systemControl/public";

  bool maintenance = false;
  std::string message;

  static SystemControl of(const DocumentSnapshot& snapshot);
  bool operator==(const SystemControl&) const = default;
};

}  // namespace tamberlo

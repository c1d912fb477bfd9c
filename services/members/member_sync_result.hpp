#pragma once

#include <string>

namespace tamberlo {

// The outcome of a member sync: whether it worked, the Thai message to show
// (empty on success) and the number of members found. Stand-in with the
// fields of the shop document sync's result until that record lands.
struct MemberSyncResult {
  bool ok = false;
  std::string message;
  int count = 0;

  bool operator==(const MemberSyncResult&) const = default;
};

}  // namespace tamberlo

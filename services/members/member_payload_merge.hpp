#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tamberlo {

// The message when a merge would leave a member with a negative balance.
inline constexpr const char* kMemberBalanceConflictMessage = "ยอดสมาชิกไม่พอหลังรวมรายการจากหลายเครื่อง";

// Unites the cloud's member payload of one shop with a till's: per member
// the newer row wins (the remote one on a tie or when dates are missing),
// and the points and credit changes the winner has not seen are replayed on
// it, credit in whole satang. Deletions and aliases come from the remote
// side only. Events are never dropped. Pure and synchronous.
// Throws FormatError for a malformed list, JsonTypeError for a field of the
// wrong kind and StateError when a balance would fall below zero.
nlohmann::ordered_json mergeMemberCloudPayload(std::string_view storeId, const nlohmann::ordered_json& remote,
                                               const nlohmann::ordered_json& local);

// The fewest bytes one list of events of a shop takes in any merged
// payload that holds them: each event at least as its id and shop code.
// Kept as a running count by the member store, so a push too large to send
// is refused before its payload is built.
class MergedEventsBytesAtLeast {
 public:
  // One more event of the list, with its id as text.
  void add(std::string_view storeId, std::string_view id);
  size_t bytes() const { return events_ == 0 ? 0 : bytes_ - 1; }  // no comma before the first

 private:
  size_t events_ = 0;
  size_t bytes_ = 0;
};

// The fewest bytes the merge of `local` with any remote payload dumps to:
// every event of the shop in `local` stays, as at least its id and shop
// code. Far cheaper than the merge, so a payload it puts over a size limit
// is refused without merging.
size_t mergedMemberPayloadBytesAtLeast(std::string_view storeId, const nlohmann::ordered_json& local);

}  // namespace tamberlo

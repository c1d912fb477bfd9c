#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cloud/cloud_value.hpp"
#include "platform/codec/bytes.hpp"

// The shared rules of the account-deletion records: shop lists, 64-hex
// values, retention lines and the scope digest.
namespace tamberlo::account_deletion {

inline constexpr std::string_view kAccountScope = "firebase_identity_and_all_owned_shops";
inline constexpr size_t kMaxStoreIds = 100;
inline constexpr size_t kMaxListEntries = 50;
inline constexpr size_t kMaxEntryText = 500;

// Throws AccountDeletionException(`code`) unless `ok`.
void require(bool ok, const char* code);

bool isHex64(std::string_view value);
// A new 64-hex value from 32 secure random bytes; "invalid_operation" when
// the source gives something else.
std::string newHex64(const std::function<Bytes(size_t)>& random);

// A shop list as the server or a stored receipt gives it: at most 100
// shop codes, none the demo shop, sorted and unique; "invalid_server_manifest"
// otherwise.
std::vector<std::string> storeList(const CloudValue& value);
// The JSON text a shop list is compared by.
std::string storeListText(const std::vector<std::string>& storeIds);

// The display lines of a retention list; "invalid_server_manifest" for a
// list or an entry that breaks the rules.
std::vector<std::string> retentionLines(const CloudValue& value);

// Lower-case SHA-256 of the compact JSON text of the shop list.
std::string accountDeletionStoreScopeDigest(const std::vector<std::string>& storeIds);

// A text of at most `maxLength` characters (code points).
bool textWithin(const CloudValue& value, size_t maxLength);
// A list of at most 50 such texts.
bool shortTextList(const CloudValue& value);

}  // namespace tamberlo::account_deletion

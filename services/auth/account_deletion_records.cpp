/*
 * Turns untyped replies and stored text into records that hold only checked values. Each parser
 * looks a field up, checks its type and range, and throws an AccountDeletionException at the first
 * breach, so no half-read record reaches the service. Fields that depend on each other are
 * compared as well, such as a status with its flags. The local receipt goes both ways: it is
 * written as JSON with its secret protected, and read back under the same limits on shop lists and
 * 64-hex values as the server's replies.
 */
#include "services/auth/account_deletion_records.hpp"

#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "core/storage/account_deletion_exception.hpp"
#include "platform/cloud/cloud_user.hpp"
#include "services/auth/account_deletion_rules.hpp"

namespace tamberlo {

namespace {

using account_deletion::require;
using nlohmann::ordered_json;

constexpr const char* kManifestBreach = "invalid_server_manifest";
constexpr const char* kReceiptBreach = "invalid_server_receipt";
constexpr const char* kLocalBreach = "invalid_local_receipt";
constexpr size_t kMaxStoreName = 160;

// Stands for a key that is not there, so a lookup can return a reference and leave the verdict to
// the caller's type check.
const CloudValue kMissingField;

// The reference points into `map` or at the constant above, so the map must outlive its use.
const CloudValue& fieldOf(const CloudMap& map, std::string_view key) {
  auto it = map.find(key);
  return it == map.end() ? kMissingField : it->second;
}

bool isType(const CloudValue& value, CloudValue::Type type) { return value.type() == type; }

// The caller passes the code, so that the manifest and the receipt share this check and still
// report their own breach.
std::string hexField(const CloudMap& map, std::string_view key, const char* code) {
  const CloudValue& value = fieldOf(map, key);
  require(isType(value, CloudValue::Type::String) && account_deletion::isHex64(value.asString()), code);
  return value.asString();
}

bool boolField(const CloudMap& map, std::string_view key, const char* code) {
  const CloudValue& value = fieldOf(map, key);
  require(isType(value, CloudValue::Type::Boolean), code);
  return value.asBool();
}

// Matches the named shops one to one with `storeIds`. With ids A and B, the entries A, A fail at
// the second A, and a lone A fails at the end because 1 name is not 2.
std::map<std::string, std::string> storeNamesOf(const CloudValue& stores, const std::vector<std::string>& storeIds) {
  require(isType(stores, CloudValue::Type::Array), kManifestBreach);
  const std::set<std::string> wanted(storeIds.begin(), storeIds.end());
  std::map<std::string, std::string> names;
  for (const CloudValue& store : stores.asArray()) {
    require(isType(store, CloudValue::Type::Map), kManifestBreach);
    const CloudValue& id = fieldOf(store.asMap(), "storeId");
    require(isType(id, CloudValue::Type::String) && wanted.contains(id.asString()) && !names.contains(id.asString()),
            kManifestBreach);
    const CloudValue& name = fieldOf(store.asMap(), "name");
    require(name.isNull() || account_deletion::textWithin(name, kMaxStoreName), kManifestBreach);
    // A null name is kept as an empty text, so the shop still counts in the size check below.
    names[id.asString()] = name.isNull() ? "" : name.asString();
  }
  // No entry was foreign or repeated, so equal sizes prove that each wanted shop has its entry.
  require(names.size() == wanted.size(), kManifestBreach);
  return names;
}

// shortTextList comes first because it proves an array of texts, which the loop's asString calls
// rely on. An empty list passes.
bool linkedProvidersValid(const CloudValue& providers) {
  if (!account_deletion::shortTextList(providers)) return false;
  for (const CloudValue& provider : providers.asArray()) {
    const std::string& id = provider.asString();
    if (id != cloud_provider::kGoogle && id != cloud_provider::kApple) return false;
  }
  return true;
}

// Checks nothing itself: the caller must have passed the list through shortTextList.
std::vector<std::string> textsOf(const CloudValue& list) {
  std::vector<std::string> texts;
  for (const CloudValue& text : list.asArray()) texts.push_back(text.asString());
  return texts;
}

// A closed set: a status added on the server makes the whole receipt fail until it is listed here
// too.
bool validStatus(const std::string& status) {
  static const std::set<std::string> kStatuses = {
      "pending",   "processing", "blocked_retryable", "blocked_policy", "awaiting_identity_deletion",
      "completed", "cancelled"};
  return kStatuses.contains(status);
}

// The phase may be null or even empty. It is only checked, and the receipt does not keep it.
bool validPhase(const CloudValue& phase) {
  static const std::regex kPhase("^[a-z_]{0,80}$");
  return phase.isNull() || (isType(phase, CloudValue::Type::String) && std::regex_match(phase.asString(), kPhase));
}

// A stored shop list, read by the same rules as the server's.
std::vector<std::string> storedStoreList(const ordered_json& list) {
  require(list.is_array(), kManifestBreach);
  // Rebuilt as cloud values so that storeList applies its limit, shop code, order and duplicate
  // checks to the stored list as well.
  CloudArray ids;
  for (const auto& id : list) {
    require(id.is_string(), kManifestBreach);
    ids.emplace_back(id.get<std::string>());
  }
  return account_deletion::storeList(CloudValue(std::move(ids)));
}

// An absent key reads as JSON null. That lets a missing requestId mean "none yet", while the text
// and flag readers below refuse null.
const ordered_json& jsonField(const ordered_json& object, const char* key) {
  static const ordered_json kAbsent;
  auto it = object.find(key);
  return it == object.end() ? kAbsent : *it;
}

std::string storedHex(const std::string& value) {
  require(account_deletion::isHex64(value), kLocalBreach);
  return value;
}

}  // namespace

// The order matters in one place: storeIds is checked before stores, because the names are matched
// against it.
AccountDeletionManifest AccountDeletionManifest::parse(const CloudMap& reply) {
  require(fieldOf(reply, "version") == CloudValue(2) &&
              fieldOf(reply, "accountScope") == CloudValue(account_deletion::kAccountScope),
          kManifestBreach);
  AccountDeletionManifest manifest;
  manifest.manifestId = hexField(reply, "manifestId", kManifestBreach);
  manifest.manifestDigest = hexField(reply, "manifestDigest", kManifestBreach);
  const CloudValue& expires = fieldOf(reply, "expiresAtMs");
  require(isType(expires, CloudValue::Type::Integer), kManifestBreach);
  // A past time is accepted here; the service compares it with its clock after parsing and again
  // before submitting.
  manifest.expiresAt = DateTime::fromMillisecondsSinceEpoch(expires.asInt()).toLocal();
  manifest.storeIds = account_deletion::storeList(fieldOf(reply, "storeIds"));
  manifest.storeNames = storeNamesOf(fieldOf(reply, "stores"), manifest.storeIds);
  manifest.requiresAppleRevocation = boolField(reply, "requiresAppleRevocation", kManifestBreach);
  const CloudValue& blockers = fieldOf(reply, "blockers");
  require(account_deletion::shortTextList(blockers), kManifestBreach);
  manifest.blockers = textsOf(blockers);
  manifest.retentionSummary = account_deletion::retentionLines(fieldOf(reply, "retentionSummary"));
  // Checked for form only; the providers are not kept in the manifest.
  require(linkedProvidersValid(fieldOf(reply, "linkedProviders")), kManifestBreach);
  manifest.canDelete = boolField(reply, "canDelete", kManifestBreach);
  // A deletable account with blockers contradicts itself and is refused. The reverse, not
  // deletable with no blockers listed, is accepted.
  require(!manifest.canDelete || manifest.blockers.empty(), kManifestBreach);
  return manifest;
}

// A receipt must answer the very operation that was asked about. The requestId is compared only
// when the caller already knows one, which is not so on the first answer to a submission.
AccountDeletionReceipt AccountDeletionReceipt::parse(const CloudMap& reply, std::string_view operationId,
                                                     const std::optional<std::string>& requestId) {
  const CloudValue& operation = fieldOf(reply, "operationId");
  require(isType(operation, CloudValue::Type::String) && operation.asString() == operationId, kReceiptBreach);
  require(validPhase(fieldOf(reply, "phase")), kReceiptBreach);
  AccountDeletionReceipt receipt;
  receipt.requestId = hexField(reply, "requestId", kReceiptBreach);
  require(!requestId || *requestId == receipt.requestId, kReceiptBreach);
  const CloudValue& status = fieldOf(reply, "status");
  require(isType(status, CloudValue::Type::String) && validStatus(status.asString()), kReceiptBreach);
  receipt.status = status.asString();
  const CloudValue& retention = fieldOf(reply, "retentionSummary");
  if (!retention.isNull()) receipt.retentionSummary = account_deletion::retentionLines(retention);
  // Only this one reason is kept. Another value leaves waitingReason empty and is no breach, just
  // as a waitUntilMs that is not an integer leaves waitUntil unset.
  if (fieldOf(reply, "waitingReason") == CloudValue("custom_token_quiescence")) {
    receipt.waitingReason = "custom_token_quiescence";
  }
  const CloudValue& waitUntil = fieldOf(reply, "waitUntilMs");
  if (isType(waitUntil, CloudValue::Type::Integer)) {
    receipt.waitUntil = DateTime::fromMillisecondsSinceEpoch(waitUntil.asInt()).toLocal();
  }
  receipt.canCancel = boolField(reply, "canCancel", kReceiptBreach);
  // The flag may be true in these two states only: "processing" with canCancel true is refused,
  // "pending" with false is fine.
  require(!receipt.canCancel || receipt.status == "pending" || receipt.status == "blocked_policy", kReceiptBreach);
  receipt.accountDeleted = boolField(reply, "accountDeleted", kReceiptBreach);
  // Must agree both ways: "completed" without the flag is refused, and so is the flag with another
  // status.
  require(receipt.accountDeleted == (receipt.status == "completed"), kReceiptBreach);
  // Only its form is checked here; cleanCompleted compares it with the digest of the stored shops
  // before it purges anything.
  receipt.storeScopeDigest = hexField(reply, "storeScopeDigest", kReceiptBreach);
  return receipt;
}

AccountDeletionLocalReceipt AccountDeletionLocalReceipt::parse(std::string_view text, SecretProtector& protector) {
  const ordered_json stored = ordered_json::parse(text);
  // A record of another version is refused as a whole; there is no conversion.
  require(stored.is_object() && jsonField(stored, "version") == kVersion, kLocalBreach);
  AccountDeletionLocalReceipt receipt;
  const auto textOf = [&](const char* key) {
    const ordered_json& value = jsonField(stored, key);
    require(value.is_string(), kLocalBreach);
    return value.get<std::string>();
  };
  const auto flagOf = [&](const char* key) {
    const ordered_json& value = jsonField(stored, key);
    require(value.is_boolean(), kLocalBreach);
    return value.get<bool>();
  };
  receipt.operationId = storedHex(textOf("operationId"));
  std::string secret;
  // The protector's runtime errors become the local breach code, so the user gets a reason about
  // the record and not the general one.
  try {
    secret = protector.reveal(textOf("receiptSecret"));
  } catch (const std::runtime_error&) {
    throw AccountDeletionException(kLocalBreach);
  }
  // The revealed text must itself be 64-hex, so a secret that was decoded into something else does
  // not reach the server.
  receipt.receiptSecret = storedHex(secret);
  receipt.uid = textOf("uid");
  require(!receipt.uid.empty(), kLocalBreach);
  receipt.storeIds = storedStoreList(jsonField(stored, "storeIds"));
  // Null means that the request was stored but its answer was never recorded; refreshNow then asks
  // by operationId.
  const ordered_json& requestId = jsonField(stored, "requestId");
  require(requestId.is_null() || requestId.is_string(), kLocalBreach);
  if (requestId.is_string()) receipt.requestId = storedHex(requestId.get<std::string>());
  receipt.requiresAppleRevocation = flagOf("requiresAppleRevocation");
  receipt.localCleaned = flagOf("localCleaned");
  receipt.providerRevocation = textOf("providerRevocation");
  // A closed set. finalizeNow goes on with an Apple identity only when the last of the three is
  // recorded.
  require(receipt.providerRevocation == "not_confirmed" || receipt.providerRevocation == "not_required" ||
              receipt.providerRevocation == "firebase_client_sdk",
          kLocalBreach);
  return receipt;
}

// The secret leaves the record only through the protector, whose failure passes to the caller. An
// unset requestId is written as null, which parse accepts.
std::string AccountDeletionLocalReceipt::toJsonText(SecretProtector& protector) const {
  return ordered_json{{"version", kVersion},
                      {"operationId", operationId},
                      {"receiptSecret", protector.protect(receiptSecret)},
                      {"uid", uid},
                      {"storeIds", storeIds},
                      {"requestId", requestId ? ordered_json(*requestId) : ordered_json()},
                      {"requiresAppleRevocation", requiresAppleRevocation},
                      {"localCleaned", localCleaned},
                      {"providerRevocation", providerRevocation}}
      .dump();
}

// An argument left out or nullopt keeps the old value. For requestId the outer optional says
// whether to change it and the inner one is the new value, so an outer one holding an empty inner
// one clears it.
AccountDeletionLocalReceipt AccountDeletionLocalReceipt::copyWith(std::optional<std::optional<std::string>> requestId,
                                                                  std::optional<bool> localCleaned,
                                                                  std::optional<std::string> providerRevocation) const {
  AccountDeletionLocalReceipt next = *this;
  if (requestId) next.requestId = *requestId;
  if (localCleaned) next.localCleaned = *localCleaned;
  if (providerRevocation) next.providerRevocation = *providerRevocation;
  return next;
}

}  // namespace tamberlo

#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cloud/cloud_value.hpp"
#include "platform/time/date_time.hpp"
#include "services/auth/secret_protector.hpp"

namespace tamberlo {

// What the server will delete, read from "prepareAccountDeletionManifest".
struct AccountDeletionManifest {
  std::string manifestId;
  std::string manifestDigest;
  DateTime expiresAt;
  std::vector<std::string> storeIds;
  std::map<std::string, std::string> storeNames;
  bool requiresAppleRevocation = false;
  std::vector<std::string> blockers;
  std::vector<std::string> retentionSummary;
  bool canDelete = false;

  // "invalid_server_manifest" for any breach of the rules.
  static AccountDeletionManifest parse(const CloudMap& reply);
};

// The server's state of a deletion request.
struct AccountDeletionReceipt {
  std::string requestId;
  std::string status;
  std::vector<std::string> retentionSummary;
  std::string waitingReason;
  std::optional<DateTime> waitUntil;
  bool canCancel = false;
  bool accountDeleted = false;
  std::string storeScopeDigest;

  bool awaitsIdentityDeletion() const { return status == "awaiting_identity_deletion"; }
  bool isTerminal() const { return status == "completed" || status == "cancelled"; }

  // "invalid_server_receipt" for a breach, "invalid_server_manifest" for a
  // bad retention entry.
  static AccountDeletionReceipt parse(const CloudMap& reply, std::string_view operationId,
                                      const std::optional<std::string>& requestId = std::nullopt);
};

// The device's record of a submitted request, one per device.
struct AccountDeletionLocalReceipt {
  static constexpr int kVersion = 2;

  std::string operationId;
  // The request's bearer secret, stored protected.
  std::string receiptSecret;
  std::string uid;
  std::vector<std::string> storeIds;
  std::optional<std::string> requestId;
  bool requiresAppleRevocation = false;
  bool localCleaned = false;
  std::string providerRevocation;

  // "invalid_local_receipt" (the store list: "invalid_server_manifest");
  // a text that is not JSON fails with the decoder's error. A secret kept
  // in clear by an older record still reads.
  static AccountDeletionLocalReceipt parse(std::string_view text, SecretProtector& protector);
  std::string toJsonText(SecretProtector& protector) const;

  AccountDeletionLocalReceipt copyWith(std::optional<std::optional<std::string>> requestId,
                                       std::optional<bool> localCleaned = std::nullopt,
                                       std::optional<std::string> providerRevocation = std::nullopt) const;
};

}  // namespace tamberlo

#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "domain/models/members/member.hpp"
#include "platform/async/future.hpp"
#include "platform/storage/preferences.hpp"
#include "services/members/member_cloud_environment.hpp"

namespace tamberlo {

// The key a member card's QR carries. Each device makes its own random key
// per member and keeps it; the member's row in the cloud holds only the
// keys' SHA-256 digests, at most 32. The key is a bearer credential: it
// appears in the card's link and nowhere else (no log line, no error text).
class MemberPointCardAccess {
 public:
  static constexpr size_t kMaxDigests = 32;
  static constexpr std::chrono::milliseconds kPrepareLimit{15000};

  using Register = std::function<Future<std::string>(const Member&)>;

  MemberPointCardAccess(MemberCloudEnvironment environment, Preferences& preferences, std::string portalHost);

  // The member's portal link, once the device's key is registered with the
  // member in the cloud. One preparation per member at a time; `registerKey`
  // replaces the registration step.
  Future<std::string> prepare(const Member& member, std::optional<Register> registerKey = std::nullopt);
  // The device's key for the member, made and stored on first use.
  Future<std::string> localToken(const std::string& storeId, const std::string& memberId);

  // The form a stored key must have to be used again.
  static bool isWellFormedToken(std::string_view token);

 private:
  Future<std::string> runPreparation(Member member, std::optional<Register> registerKey);
  Future<std::string> registerDigest(Member member);
  Future<CloudValue> addDigestInTransaction(Transaction& transaction, std::string storeId, std::string memberId,
                                            std::string digest);

  MemberCloudEnvironment env_;
  Preferences& preferences_;
  std::string portalHost_;
  std::map<std::string, Future<std::string>> pending_;
};

}  // namespace tamberlo

#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/storage/local_shop_cloud_scope.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/cloud_auth.hpp"
#include "platform/cloud/cloud_documents.hpp"
#include "platform/time/clock.hpp"
#include "services/auth/verified_shop_recovery_proof.hpp"

namespace tamberlo {

enum class VerifiedShopRecoveryCode {
  invalidStoreId,
  identityNotReady,
  identityChanged,
  ownerNotFound,
  ownerMismatch,
  accessDisabled,
  accessUnavailable,
  policyNotReady,
};

std::string verifiedShopRecoveryCodeName(VerifiedShopRecoveryCode code);

class VerifiedShopRecoveryException : public std::runtime_error {
 public:
  explicit VerifiedShopRecoveryException(VerifiedShopRecoveryCode code)
      : std::runtime_error("VerifiedShopRecoveryException(" + verifiedShopRecoveryCodeName(code) + ")"), code_(code) {}

  VerifiedShopRecoveryCode code() const { return code_; }

 private:
  VerifiedShopRecoveryCode code_;
};

// The signed-in cloud user as the recovery sees it.
struct VerifiedShopRecoveryIdentity {
  std::string uid;
  std::string email;
  bool googleProvider = false;
  bool emailVerified = false;

  std::string normalizedGoogleEmail() const;
  bool isVerifiedGoogle() const;
};

// The shop's owner access document and its testEnrollment document.
struct VerifiedShopAccess {
  std::optional<CloudMap> owner;
  std::optional<CloudMap> testEnrollment;
};

// Checks against the shop's access records in the cloud that the Google
// account signed in now may recover the shop as its owner, and re-issues
// the proof. The identity is read again before and after the access load,
// so a sign-out or another account meanwhile ends in identityChanged.
class VerifiedShopRecovery {
 public:
  using IdentityReader = std::function<std::optional<VerifiedShopRecoveryIdentity>()>;
  using AccessLoader = std::function<Future<VerifiedShopAccess>(std::string storeId)>;

  static constexpr std::chrono::milliseconds kAccessLoadLimit{8000};
  // How far ahead an older-style recovery window may end.
  static constexpr std::chrono::seconds kOlderPolicyWindow{1800};
  static constexpr const char* kConfirmedTotpPolicy = "disabled_confirmed";

  VerifiedShopRecovery(IdentityReader identity, AccessLoader access, LocalShopCloudScope& scope, Scheduler& scheduler,
                       const Clock& clock)
      : identity_(std::move(identity)),
        access_(std::move(access)),
        scope_(scope),
        scheduler_(scheduler),
        clock_(clock) {}

  // The signed-in cloud user, its Google link and verified flag.
  static IdentityReader cloudIdentity(CloudAuth& auth);
  // Both documents read from the server only: "shopOwnerAccess/{code}" and
  // "shopOwnerAccess/{code}/recovery/testEnrollment".
  static AccessLoader cloudAccess(CloudDocuments& documents);

  // A device-only shop fails the first cloud guard with the guard's own
  // StateError; every other failure is a VerifiedShopRecoveryException.
  Future<VerifiedShopRecoveryProof> revalidate(VerifiedShopRecoveryProof proof);

 private:
  Future<void> verifyAuthority(std::string storeId, VerifiedShopRecoveryIdentity captured);
  void assertIdentity(const VerifiedShopRecoveryIdentity& captured) const;
  void checkOwner(const std::optional<CloudMap>& owner, const std::string& storeId, const std::string& uid) const;
  bool recoveryPolicyHolds(const CloudMap& owner) const;

  IdentityReader identity_;
  AccessLoader access_;
  LocalShopCloudScope& scope_;
  Scheduler& scheduler_;
  const Clock& clock_;
};

// What a screen that runs the recovery shows for its failure: the code's
// text, a state error's own message, else "เข้าสู่ระบบไม่สำเร็จ".
std::string verifiedShopRecoveryMessage(std::exception_ptr failure);

}  // namespace tamberlo

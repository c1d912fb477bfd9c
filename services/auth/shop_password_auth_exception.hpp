#pragma once

#include <stdexcept>
#include <string>

namespace tamberlo {

// A failure of the cloud shop password, as one code; it carries no user
// text (callers choose their Thai message by the code).
class ShopPasswordAuthException : public std::runtime_error {
 public:
  static constexpr const char* kActorChanged = "actor_changed";
  static constexpr const char* kInvalidResponse = "invalid_response";
  static constexpr const char* kSuperseded = "superseded";
  static constexpr const char* kRejected = "rejected";
  static constexpr const char* kSecurityUpdateMayHaveCompleted = "security_update_may_have_completed";
  static constexpr const char* kProtectedRequired = "protected_required";
  static constexpr const char* kIdentityClearFailed = "identity_clear_failed";
  static constexpr const char* kAdditionalFactorsRequired = "additional_factors_required";
  static constexpr const char* kAccountMissing = "account_missing";

  explicit ShopPasswordAuthException(std::string code)
      : std::runtime_error("ShopPasswordAuthException(" + code + ")"), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

// The server wants the owner PIN and/or a TOTP code before it signs in.
class ShopPasswordFactorsRequired : public ShopPasswordAuthException {
 public:
  ShopPasswordFactorsRequired(std::string storeId, bool ownerPinRequired, bool totpRequired)
      : ShopPasswordAuthException(kAdditionalFactorsRequired),
        storeId_(std::move(storeId)),
        ownerPinRequired_(ownerPinRequired),
        totpRequired_(totpRequired) {}
  const std::string& storeId() const { return storeId_; }
  bool ownerPinRequired() const { return ownerPinRequired_; }
  bool totpRequired() const { return totpRequired_; }

 private:
  std::string storeId_;
  bool ownerPinRequired_;
  bool totpRequired_;
};

}  // namespace tamberlo

#pragma once

#include <optional>
#include <string>

namespace tamberlo {

// How a shop on the cloud password signs in: the password alone, or the
// password and the owner PIN (the value of a reply without a mode).
enum class ShopPasswordLoginMode { password, passwordPin };

const char* wireName(ShopPasswordLoginMode mode);

// A sign-in that the server verified.
struct ShopPasswordSession {
  std::string storeId;
  std::string principalUid;
  std::string credentialVersion;
  bool totpEnabled = false;
  std::string shopName;
  std::string ownerName;
  std::string ownerStaffId;
  std::string ownerStaffName;
  ShopPasswordLoginMode loginMode = ShopPasswordLoginMode::passwordPin;

  bool operator==(const ShopPasswordSession&) const = default;
};

struct ShopPasswordEnrollment {
  std::string storeId;
  std::string principalUid;
  std::string credentialVersion;
  bool totpEnabled = false;

  bool operator==(const ShopPasswordEnrollment&) const = default;
};

// The signed-in cloud user as the shop password sees it. The provider and
// the two claims are read only for a "shop_" user with no social provider.
struct ShopPasswordIdentity {
  std::string uid;
  bool isAnonymous = false;
  bool isSocial = false;
  std::optional<std::string> signInProvider;
  std::optional<std::string> storeId;
  std::optional<std::string> version;
};

}  // namespace tamberlo

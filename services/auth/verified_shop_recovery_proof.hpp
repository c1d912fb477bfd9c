#pragma once

#include <optional>
#include <string>

namespace tamberlo {

// What a verified owner recovery established: the shop, the owner's cloud
// uid and Google address, and the shop's name when the server gave one.
struct VerifiedShopRecoveryProof {
  std::string storeId;
  std::string uid;
  std::string googleEmail;
  std::optional<std::string> shopName;

  bool operator==(const VerifiedShopRecoveryProof&) const = default;
};

}  // namespace tamberlo

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/models/common/record_hash.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// A shop's loyalty customer with a points and a store-credit balance.
struct Member {
  std::string id;  // "m_" + 8 characters of a UUID
  std::string storeId;
  std::string phone;  // as entered
  std::optional<std::string> name;
  std::string barcode;  // the phone code; recomputed on every read
  // SHA-256 digests (64 lower-case hex digits) of the member's point-card
  // access tokens; the tokens themselves are never kept.
  std::vector<std::string> pointCardHashes;
  int64_t points = 0;
  double creditBalance = 0;  // baht
  bool cloudSynced = true;   // false while a local change waits for the cloud
  std::optional<DateTime> firstTxnAt;
  std::optional<DateTime> createdAt;
  std::optional<DateTime> updatedAt;

  static Member fromJson(const nlohmann::ordered_json& json);
  // Writes the phone code under "barcode", whatever the field holds.
  nlohmann::ordered_json toJson() const;

  // A member left out keeps the field; none of them can clear one.
  struct Patch {
    std::optional<std::string> name;
    std::optional<std::string> barcode;
    std::optional<int64_t> points;
    std::optional<double> creditBalance;
    std::optional<bool> cloudSynced;
    std::optional<DateTime> firstTxnAt;
    std::optional<DateTime> createdAt;
    std::optional<DateTime> updatedAt;
  };
  Member copyWith(const Patch& patch) const;

  std::string cardBarcode() const;
  // The member with barcode set to its phone code.
  Member withBarcode() const;

  bool operator==(const Member&) const = default;
  size_t hash() const {
    return hashOf(id, storeId, phone, name, barcode, pointCardHashes, points, creditBalance, cloudSynced, firstTxnAt,
                  createdAt, updatedAt);
  }
};

}  // namespace tamberlo

#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/models/counter_services/shop_service_kind.hpp"

namespace tamberlo {

// One step of a stepped fee table: amounts up to `upTo` (inclusive) cost `fee`.
struct ServiceFeeTier {
  double upTo = 0;
  double fee = 0;

  // Both keys are required numbers.
  static ServiceFeeTier fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;

  bool operator==(const ServiceFeeTier&) const = default;
  std::size_t hash() const;
};

// A fee split into its VAT parts, each rounded to satang.
struct ServiceFeeCharge {
  double feeBeforeVat = 0;
  double feeVat = 0;
  double feeTotal = 0;
};

// The shop's counter-service fee table.
struct ShopServiceFees {
  struct Patch {
    std::optional<std::vector<ServiceFeeTier>> transferTiers;
    std::optional<std::vector<ServiceFeeTier>> topupTiers;
    std::optional<double> billPayFee;
    std::optional<bool> transferVatEnabled;
    std::optional<bool> topupVatEnabled;
    std::optional<bool> billPayVatEnabled;
    std::optional<bool> feesIncludeVat;
  };

  static const std::vector<ServiceFeeTier>& defaultTransferTiers();
  static const std::vector<ServiceFeeTier>& defaultTopupTiers();

  std::vector<ServiceFeeTier> transferTiers = defaultTransferTiers();
  std::vector<ServiceFeeTier> topupTiers = defaultTopupTiers();
  double billPayFee = 15;
  bool transferVatEnabled = false;
  bool topupVatEnabled = false;
  bool billPayVatEnabled = false;
  // The configured fees already contain the VAT.
  bool feesIncludeVat = false;

  static ShopServiceFees fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;
  ShopServiceFees copyWith(const Patch& patch) const;

  double transferFee(double amount) const { return feeFor(transferTiers, amount); }
  double topupFee(double amount) const { return feeFor(topupTiers, amount); }
  // The stepped fee of an amount; an amount beyond the table costs the top step.
  static double feeFor(const std::vector<ServiceFeeTier>& tiers, double amount);
  // The fee with VAT taken out of it or added on top, by the kind's switch.
  ServiceFeeCharge charge(ShopServiceKind kind, double fee, double vatRate) const;

  bool operator==(const ShopServiceFees&) const = default;
  std::size_t hash() const;
};

}  // namespace tamberlo

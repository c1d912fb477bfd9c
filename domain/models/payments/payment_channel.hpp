#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/models/payments/payment_channel_icons.hpp"

namespace tamberlo {

enum class PaymentChannelKind { cash, promptPay, edc, custom };

const char* toName(PaymentChannelKind kind);

// One tender the till offers on its payment sheet.
struct PaymentChannel {
  struct Patch {
    std::optional<std::string> name;
    std::optional<std::string> iconKey;
    std::optional<PaymentChannelKind> kind;
    std::optional<bool> enabled;
    std::optional<std::string> qrPayload;
  };

  std::string id;
  std::string name;
  std::string iconKey = "cash";
  PaymentChannelKind kind = PaymentChannelKind::custom;
  bool enabled = true;
  // The owner's merchant QR text of a merchant box; empty for other channels.
  std::string qrPayload;

  static PaymentChannel fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;
  // The id never changes.
  PaymentChannel copyWith(const Patch& patch) const;

  // The fourteen built-in channels in their order: the default channel list.
  static const std::vector<PaymentChannel>& builtins();
  static std::optional<PaymentChannel> builtinById(std::string_view id);

  bool isTrueMoneyBox() const;
  bool isLinePayBox() const;
  bool isPaotang() const;
  // The channels whose QR payload only the owner sets.
  bool isOwnerManagedMerchant() const;
  bool isOwnerManaged() const;
  // A built-in channel may be switched off but not deleted.
  bool isBuiltin() const;
  bool usesUploadedQr() const;
  PaymentChannelIcon icon() const { return PaymentChannelIcons::iconFor(iconKey); }

  // The list with every missing required built-in appended, legacy card
  // terminals merged.
  static std::vector<PaymentChannel> ensureBuiltins(const std::vector<PaymentChannel>& channels);
  // "edc_beam" and "edc_bolt" merged into one "Beam Bolt+" channel.
  static std::vector<PaymentChannel> migrateLegacyEdcChannels(const std::vector<PaymentChannel>& channels);
  static bool needsBuiltinRestore(const std::vector<PaymentChannel>& channels);
  // Whether a change of the list left alone what only the owner may set:
  // PromptPay and the merchant boxes with their values, and each merchant
  // box at its position.
  static bool ownerSettingsUnchanged(const std::vector<PaymentChannel>& before,
                                     const std::vector<PaymentChannel>& after);

  bool operator==(const PaymentChannel&) const = default;
  std::size_t hash() const;
};

}  // namespace tamberlo

#pragma once

#include <functional>
#include <optional>
#include <string>

#include "domain/models/payments/payment_channel.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "platform/codec/bytes.hpp"
#include "platform/state/state_holder.hpp"
#include "services/settings/payment_channel_answer.hpp"

namespace tamberlo {

class DeviceMerchantQrStore;
class DevicePaymentQrStore;

// What a payment channel's QR is made of.
enum class PaymentChannelQrForm {
  // A merchant QR the device keeps, unchanged by the editor.
  kept,
  // The transfer picture the device keeps.
  picture,
  trueMoneyBox,
  linePayBox,
  paotang,
};

// One channel as its editor hands it over.
struct PaymentChannelSaveRequest {
  // The session the editor was opened under.
  std::optional<StoreSession> opening;
  // As edited; its payload is worked out by the save.
  PaymentChannel channel;
  // The channel as opened, when it was not a new one.
  std::optional<PaymentChannel> original;
  PaymentChannelQrForm form = PaymentChannelQrForm::kept;
  // The payload the editor opened with.
  std::string payload;
  // The box QR's fields as typed, trimmed.
  std::string billerId, reference1, reference2, reference3;
  // The transfer picture: a new one to store, or removed.
  std::optional<Bytes> picture;
  bool pictureRemoved = false;
  // Given for PromptPay: its panel stores it (and tells its own refusals).
  std::function<Future<bool>(PaymentChannel)> savePromptPay;
};

// What a save answered; a refusal is told in Thai.
struct PaymentChannelSaveResult {
  enum class Outcome {
    saved,
    // Told beside the form, which stays as typed.
    refused,
    // Told as a notice: only the shop owner may change it.
    ownerOnly,
    // Nothing to tell: PromptPay's panel told it, or the owner left.
    dropped,
  };
  Outcome outcome = Outcome::saved;
  std::string message;
  // The payload stored with the channel.
  std::string payload;

  bool saved() const { return outcome == Outcome::saved; }
};

// Saves one payment channel from its editor: the QR it keeps on the device
// or shares through the shop's settings, after the checks that the shop
// and, for what only the owner sets, the owner who opened it are still the
// ones signed in. Holds what it needs itself: the editor may go meanwhile.
class PaymentChannelSaveService {
 public:
  static constexpr const char* kShopChanged = "ร้านหรือผู้ใช้เปลี่ยนแล้ว กรุณาเปิดตั้งค่าใหม่";
  static constexpr const char* kOwnerOnly = "เจ้าของร้านเท่านั้นที่ตั้งค่าข้อมูลร้านและบัญชีได้";
  static constexpr const char* kPictureNotStored = "บันทึกรูป QR ในเครื่องไม่สำเร็จ กรุณาลองใหม่";
  static constexpr const char* kSettingsNotStored = "บันทึกข้อมูลร้านไม่สำเร็จ กรุณาลองใหม่";
  static constexpr const char* kDeviceNotStored = "บันทึกในเครื่องไม่สำเร็จ กรุณาลองใหม่";
  static constexpr const char* kOwnerChannelsFixed = "ใช้ข้อมูลช่องทางรับเงินที่เจ้าของร้านตั้งค่า พนักงานเปลี่ยนไม่ได้";
  static constexpr const char* kTransferRestored = "กู้คืนเงินโอนแล้ว — อัพโหลด / เปลี่ยนรูป QR ได้";

  struct Parts {
    const StateHolder<std::optional<StoreSession>>& session;
    const StateHolder<ShopSettings>& settings;
    // The signed-in staff member is the owner and, given a session, still
    // the one of it; read at each call.
    std::function<bool(const std::optional<StoreSession>&)> isCurrentOwner;
    std::function<Future<bool>(ShopSettings)> persistShopSettings;
    DeviceMerchantQrStore& merchantQrs;
    DevicePaymentQrStore& pictures;
  };

  explicit PaymentChannelSaveService(Parts parts) : parts_(std::move(parts)) {}

  // Never fails.
  Future<PaymentChannelSaveResult> save(PaymentChannelSaveRequest request) const;
  // Applies the editor's answer to the list: a built-in channel is reset
  // rather than removed, another one's device QR goes before it leaves the
  // list, and a restored transfer channel keeps the editor's picture. A
  // failed device write is thrown on.
  Future<PaymentChannelAnswerResult> applyAnswer(PaymentChannelAnswerRequest request) const;

 private:
  Parts parts_;
};

}  // namespace tamberlo

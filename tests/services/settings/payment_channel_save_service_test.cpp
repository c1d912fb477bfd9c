/*
 * Checks how a payment channel save picks its place and its outcome: a kept QR or a transfer
 * picture goes to the device, a merchant box goes to the shop's settings and clears the device
 * copy, and PromptPay is handed to its panel's own write. The fixture plays the shop side with
 * plain flags, and its callbacks read them at the moment of the call, so a test can change who is
 * signed in or how a write ends between two steps. A request carries the session it was opened
 * under, and most refusals come from comparing that with the present one. Nothing runs an event
 * loop: a save completes at once unless a test holds back the shop's answer.
 */
#include "services/settings/payment_channel_save_service.hpp"

#include <gtest/gtest.h>

#include "services/payments/true_money_box_qr.hpp"
#include "tests/services/settings/channel_save_world.hpp"

namespace tamberlo::testing {
namespace {

using Outcome = PaymentChannelSaveResult::Outcome;

constexpr const char* kSaveShop = "shop_save";
constexpr const char* kBiller = "010753600010286";
// The letter and 19 digits make 20 characters, the longest reference that the refusal text further
// down allows.
constexpr const char* kTrueMoneyMerchant = "M0123456789012345678";
constexpr const char* kTrueMoneyBranch = "S0000000000000000001";

StoreSession saveSession(const std::string& staffId, const std::string& shop = kSaveShop) {
  return StoreSession{.storeId = shop, .staffId = staffId, .staffName = "แก้ว"};
}

// Takes the value of a future that must already be complete. Nothing here drives a loop, so a save
// that starts to wait on something fails at this expectation.
template <class T>
T settled(Future<T> future) {
  EXPECT_TRUE(future.isDone());
  return future.get();
}

// The save over this device's QR stores, the shop's settings and a shop
// write that answers as told; the signed-in owner can be made to leave.
class PaymentChannelSaveServiceTest : public ::testing::Test, public ChannelSaveWorld {
 public:
  // Seeds one channel without a QR under the id the box tests save. A box save must therefore fill
  // in this entry, and a second entry would show up in the size check.
  PaymentChannelSaveServiceTest() {
    session.set(saveSession("st_owner"));
    ShopSettings stored = settings.value();
    stored.paymentChannels = {PaymentChannel{.id = "truemoney", .name = "TrueMoney"}};
    settings.set(stored);
  }

  // Builds a new service for each call. The callbacks capture the fixture and not the flag values,
  // so a flag changed while a save is pending still counts when the save resumes.
  PaymentChannelSaveService service() {
    return PaymentChannelSaveService({.session = session,
                                      .settings = settings,
                                      .isCurrentOwner =
                                          [this](const std::optional<StoreSession>& opening) {
                                            const auto& current = session.value();
                                            // With an opening session the staff ids must match as
                                            // well, and a signed-out till then counts as no owner.
                                            // The shop is not compared here, so a change of shop
                                            // under the same staff id has to be caught by the
                                            // service itself.
                                            return owner &&
                                                   (!opening || (current && current->staffId == opening->staffId));
                                          },
                                      .persistShopSettings =
                                          [this](ShopSettings next) {
                                            // Recorded before the answer is chosen, so the list
                                            // counts attempts, including those that are refused.
                                            persisted.push_back(next);
                                            // A held-back answer takes precedence over
                                            // persistStores and leaves the settings untouched,
                                            // even when it later turns out true.
                                            if (persistAnswer) return persistAnswer->future();
                                            if (!persistStores) return Future<bool>::value(false);
                                            settings.set(std::move(next));
                                            return Future<bool>::value(true);
                                          },
                                      .merchantQrs = merchantQrs,
                                      .pictures = pictures});
  }
  PaymentChannelSaveRequest request(PaymentChannel channel) {
    // The opening session is read as the request is built. A test that signs someone else in must
    // do so after this call for the two to differ.
    return {.opening = session.value(), .channel = std::move(channel), .original = std::nullopt};
  }
  PaymentChannelSaveRequest trueMoneyBox() {
    PaymentChannelSaveRequest r = request(PaymentChannel{.id = "truemoney", .name = "TrueMoney"});
    r.original = r.channel;
    r.form = PaymentChannelQrForm::trueMoneyBox;
    r.billerId = kBiller;
    r.reference1 = kTrueMoneyMerchant;
    r.reference2 = kTrueMoneyBranch;
    return r;
  }
  // An empty answer stands for no copy on this device, which is how the tests recognise a removed
  // one.
  std::string keptOnDevice(const std::string& id) { return settled(merchantQrs.load(id, kSaveShop)); }

  bool owner = true;
  bool persistStores = true;
  std::optional<Promise<bool>> persistAnswer;
  std::vector<ShopSettings> persisted;
};

TEST_F(PaymentChannelSaveServiceTest, AKeptQrIsStoredOnTheDevice) {
  PaymentChannelSaveRequest r = request(PaymentChannel{.id = "pay_k1", .name = "กสิกร"});
  r.payload = kKeptQrPayload;
  const PaymentChannelSaveResult saved = settled(service().save(r));
  EXPECT_EQ(saved.outcome, Outcome::saved);
  EXPECT_EQ(saved.payload, kKeptQrPayload);
  EXPECT_EQ(keptOnDevice("pay_k1"), kKeptQrPayload);
  EXPECT_TRUE(persisted.empty()) << "a device QR never reaches the shop's settings";
}

TEST_F(PaymentChannelSaveServiceTest, AMerchantBoxIsSharedThroughTheShopAndTheDeviceCopyGoes) {
  // An older QR is put on the device first, since otherwise its removal could not be told from its
  // never having been there.
  settled(merchantQrs.save("truemoney", kKeptQrPayload, kSaveShop));
  const PaymentChannelSaveResult saved = settled(service().save(trueMoneyBox()));
  ASSERT_EQ(saved.outcome, Outcome::saved);
  const std::string built = TrueMoneyBoxQr::build(kBiller, kTrueMoneyMerchant, kTrueMoneyBranch);
  EXPECT_EQ(saved.payload, built);
  ASSERT_EQ(settings.value().paymentChannels.size(), 1u);
  EXPECT_EQ(settings.value().paymentChannels[0].qrPayload, built);
  EXPECT_EQ(keptOnDevice("truemoney"), "");
}

// The owner who saved left while the shop's settings were stored: the
// device's older copy stays for whoever is signed in now.
TEST_F(PaymentChannelSaveServiceTest, TheDeviceCopyStaysWhenTheOwnerLeftDuringTheShopWrite) {
  settled(merchantQrs.save("truemoney", kKeptQrPayload, kSaveShop));
  persistAnswer.emplace();
  // The temporary service is gone at the end of this statement, while the save is still waiting.
  // What runs after the shop's answer must not depend on that object.
  Future<PaymentChannelSaveResult> saving = service().save(trueMoneyBox());
  ASSERT_FALSE(saving.isDone());
  // The owner flag stays true. It is the staff id, st_cashier against the request's st_owner, that
  // makes the ownership check fail once the write answers.
  session.set(saveSession("st_cashier"));
  persistAnswer->setValue(true);
  // The shop write itself succeeded, yet the outcome is dropped: ownership has to be checked again
  // after the wait, before the device copy is touched.
  EXPECT_EQ(settled(std::move(saving)).outcome, Outcome::dropped);
  EXPECT_EQ(keptOnDevice("truemoney"), kKeptQrPayload);
}

TEST_F(PaymentChannelSaveServiceTest, EachRefusalIsToldWithItsReason) {
  struct Case {
    const char* name;
    // Runs after the request is built, so a session set here is newer than the request's opening
    // one.
    std::function<void(PaymentChannelSaveServiceTest&, PaymentChannelSaveRequest&)> arrange;
    Outcome outcome;
    std::string message;
  };
  const std::vector<Case> cases{
      {"another shop signed in since", [](auto& t, auto&) { t.session.set(saveSession("st_owner", "shop_other")); },
       Outcome::refused, PaymentChannelSaveService::kShopChanged},
      {"staff changing a merchant box", [](auto& t, auto&) { t.owner = false; }, Outcome::ownerOnly,
       PaymentChannelSaveService::kOwnerOnly},
      {"a box reference that does not read", [](auto&, auto& r) { r.reference1 = "ร้าน"; }, Outcome::refused,
       "รหัสร้านค้า ต้องเป็นตัวอักษรอังกฤษหรือตัวเลข 1–20 ตัว"},
      {"a Paotang biller that is not 15 digits",
       [](auto&, auto& r) {
         r.form = PaymentChannelQrForm::paotang;
         r.billerId = "123";
       },
       Outcome::refused, "Biller ID ต้องเป็นเลข 15 หลัก"},
      {"the shop's settings not stored", [](auto& t, auto&) { t.persistStores = false; }, Outcome::refused,
       PaymentChannelSaveService::kSettingsNotStored},
      {"a device QR not stored",
       [](auto&, auto& r) {
         // Turns the box request into a kept QR for a channel the shop does not have, so that the
         // refusal comes from the device path and not from the box checks.
         r.original.reset();
         r.form = PaymentChannelQrForm::kept;
         r.channel = PaymentChannel{.id = "pay_k1", .name = "กสิกร"};
         r.payload = "not a qr";
       },
       Outcome::refused, PaymentChannelSaveService::kDeviceNotStored},
  };
  for (const Case& c : cases) {
    // The cases share one fixture, so what an earlier one changed is put back before the request
    // captures its session. Without this the shop_other session would leak into the next case.
    session.set(saveSession("st_owner"));
    owner = true;
    persistStores = true;
    PaymentChannelSaveRequest r = trueMoneyBox();
    c.arrange(*this, r);
    const PaymentChannelSaveResult answer = settled(service().save(r));
    EXPECT_EQ(answer.outcome, c.outcome) << c.name;
    EXPECT_EQ(answer.message, c.message) << c.name;
    // The seeded channel has no QR, so any payload here would mean a refused save had still
    // changed the shop's settings.
    EXPECT_EQ(settings.value().paymentChannels[0].qrPayload, "") << c.name << ": the shop's channel unchanged";
  }
}

TEST_F(PaymentChannelSaveServiceTest, TheTransferPictureIsKeptOrClearedOnTheDevice) {
  PaymentChannelSaveRequest r = request(PaymentChannel{.id = "transfer", .name = "เงินโอน"});
  r.form = PaymentChannelQrForm::picture;
  r.picture = Bytes{1, 2, 3};
  EXPECT_TRUE(settled(service().save(r)).saved());
  EXPECT_EQ(settled(pictures.load("transfer", kSaveShop)), (Bytes{1, 2, 3}));

  r.picture.reset();
  // Clearing is asked for by this flag together with a request that brings no picture.
  r.pictureRemoved = true;
  EXPECT_TRUE(settled(service().save(r)).saved());
  EXPECT_FALSE(settled(pictures.load("transfer", kSaveShop)));

  // A picture with no shop to keep it under is refused.
  session.set(std::nullopt);
  // The request loses its session too, so both sides agree that nobody is signed in. The refusal
  // then concerns the missing shop and gives the picture message, not the one for a changed shop.
  r.opening.reset();
  r.pictureRemoved = false;
  r.picture = Bytes{4};
  const PaymentChannelSaveResult refused = settled(service().save(r));
  EXPECT_EQ(refused.outcome, Outcome::refused);
  EXPECT_EQ(refused.message, PaymentChannelSaveService::kPictureNotStored);
}

TEST_F(PaymentChannelSaveServiceTest, PromptPayIsStoredByItsPanelAsAPromptPayChannel) {
  std::vector<PaymentChannel> handed;
  bool panelStores = true;
  PaymentChannelSaveRequest r = request(PaymentChannel{.id = "promptpay", .name = "พร้อมเพย์"});
  // Captures by reference, so the same request can be saved again with a different panel answer.
  r.savePromptPay = [&](PaymentChannel channel) {
    handed.push_back(channel);
    return Future<bool>::value(panelStores);
  };
  EXPECT_TRUE(settled(service().save(r)).saved());
  panelStores = false;
  EXPECT_EQ(settled(service().save(r)).outcome, Outcome::dropped) << "the panel told its own refusal";
  owner = false;
  EXPECT_EQ(settled(service().save(r)).outcome, Outcome::ownerOnly);
  // Three saves lead to two calls: the stored one and the one the panel refused. The third is
  // stopped by the ownership check before the panel is asked.
  ASSERT_EQ(handed.size(), 2u) << "staff never reach the panel's write";
  // The request sets no kind, so this is about what the save hands on to the panel.
  EXPECT_EQ(handed[0].kind, PaymentChannelKind::promptPay);
  EXPECT_TRUE(persisted.empty());
}

}  // namespace
}  // namespace tamberlo::testing

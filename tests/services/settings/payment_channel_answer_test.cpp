/*
 * Checks what happens to a shop's payment channels once the channel editor has been answered with
 * save or remove. applyAnswer takes the current list and the edit, works out the next list and
 * passes it to handOn, while QR payloads and pictures go to the device stores. The order matters:
 * a removed channel's QR is cleared before the list is handed on, and a new channel's picture is
 * kept after it. The fixture notes the device's state at each hand-over so the tests can tell the
 * two apart.
 */
#include "services/settings/payment_channel_answer.hpp"

#include <gtest/gtest.h>

#include "core/demo_shop.hpp"
#include "services/settings/payment_channel_save_service.hpp"
#include "tests/services/settings/channel_save_world.hpp"

namespace tamberlo::testing {
namespace {

constexpr const char* kAnswerShop = "shop_answer";

std::vector<std::string> idsOf(const std::vector<PaymentChannel>& channels) {
  std::vector<std::string> ids;
  for (const PaymentChannel& channel : channels) ids.push_back(channel.id);
  return ids;
}

// The answer applied over this device's QR stores; each list handed on is
// kept with what the device held for its channel at that moment.
class PaymentChannelAnswerTest : public ::testing::Test, public ChannelSaveWorld {
 public:
  // persistShopSettings answers false, since the tests watch the lists through handOn instead.
  // Whether staff or the owner is acting comes from the request's owner flag, not from
  // isCurrentOwner here.
  PaymentChannelSaveService service() {
    return PaymentChannelSaveService({.session = session,
                                      .settings = settings,
                                      .isCurrentOwner = [](const std::optional<StoreSession>&) { return true; },
                                      .persistShopSettings = [](ShopSettings) { return Future<bool>::value(false); },
                                      .merchantQrs = merchantQrs,
                                      .pictures = pictures});
  }
  // Copies listed when called, so a test has to set its list first. handOn looks up two fixed ids
  // at the moment of the hand-over: the QR payload of pay_1 and the picture of pay_new.
  PaymentChannelAnswerRequest answer(std::optional<PaymentChannel> original, bool save, PaymentChannel edited = {}) {
    return {.channels = listed,
            .original = std::move(original),
            .save = save,
            .edited = std::move(edited),
            .storeId = kAnswerShop,
            .owner = true,
            .handOn = [this](std::vector<PaymentChannel> next) {
              handed.push_back(std::move(next));
              qrWhenHanded.push_back(settle(merchantQrs.load("pay_1", kAnswerShop)));
              pictureWhenHanded.push_back(settle(pictures.has("pay_new", kAnswerShop)));
            }};
  }
  PaymentChannelAnswerResult apply(PaymentChannelAnswerRequest request) {
    return settle(service().applyAnswer(std::move(request)));
  }
  // Nothing here drives pending work, so a future must already be done when it arrives. A failed
  // one throws from get.
  template <class T>
  static T settle(Future<T> future) {
    EXPECT_TRUE(future.isDone());
    return future.get();
  }

  PaymentChannel custom{.id = "pay_1", .name = "กสิกร", .iconKey = "bank"};
  std::vector<PaymentChannel> listed = {*PaymentChannel::builtinById("cash"), custom};
  std::vector<std::vector<PaymentChannel>> handed;
  std::vector<std::string> qrWhenHanded;
  std::vector<bool> pictureWhenHanded;
};

// The payload is saved first, so finding none at the hand-over shows that clearing came before the
// list changed.
TEST_F(PaymentChannelAnswerTest, ARemovedChannelLeavesTheListOnlyOnceItsDeviceQrIsGone) {
  settle(merchantQrs.save("pay_1", kKeptQrPayload, kAnswerShop));
  EXPECT_EQ(apply(answer(custom, false)).notice, "");
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(idsOf(handed[0]), std::vector<std::string>{"cash"});
  EXPECT_EQ(qrWhenHanded, std::vector<std::string>{""});
}

// The demo shop's id makes the device store refuse the clearing. The error travels in the future
// and the list is not handed on, so the channel stays visible and can be removed again. The test
// skips apply, whose get would throw.
TEST_F(PaymentChannelAnswerTest, AFailedDeviceClearingKeepsTheChannelListed) {
  PaymentChannelAnswerRequest request = answer(custom, false);
  request.storeId = std::string(DemoShop::kShopCode);
  Future<PaymentChannelAnswerResult> applying = service().applyAnswer(std::move(request));
  ASSERT_TRUE(applying.isDone());
  EXPECT_TRUE(applying.hasError());
  EXPECT_TRUE(handed.empty());
}

// Removing a built-in channel puts its defaults back, so the name and the enabled flag changed
// here are both undone. It keeps index 1 if it was listed and otherwise goes to the end, at index
// 2.
TEST_F(PaymentChannelAnswerTest, ABuiltinChannelIsResetInItsPlaceOrAppended) {
  PaymentChannel welfare = *PaymentChannel::builtinById("welfare");
  PaymentChannel renamed = welfare;
  renamed.name = "บัตรคนจน";
  renamed.enabled = false;
  for (const bool listedBefore : {true, false}) {
    SCOPED_TRACE(listedBefore);
    handed.clear();
    listed = {*PaymentChannel::builtinById("cash"), custom};
    if (listedBefore) listed.insert(listed.begin() + 1, renamed);
    EXPECT_EQ(apply(answer(renamed, false)).notice, "ช่องทาง บัตรสวัสดิการ เป็นค่าเริ่มต้น · ลบไม่ได้");
    ASSERT_EQ(handed.size(), 1u);
    const std::vector<std::string> ids = listedBefore ? std::vector<std::string>{"cash", "welfare", "pay_1"}
                                                      : std::vector<std::string>{"cash", "pay_1", "welfare"};
    EXPECT_EQ(idsOf(handed[0]), ids);
    EXPECT_EQ(handed[0][listedBefore ? 1 : 2], welfare);
  }
}

// The trimmed name is that of the built-in transfer channel, so the new entry takes the id
// "transfer" with its icon and the custom kind, while the editor's disabled flag is kept.
TEST_F(PaymentChannelAnswerTest, ANewTransferChannelIsHandedOnBeforeItsPictureIsKept) {
  PaymentChannelAnswerRequest request =
      answer(std::nullopt, true, PaymentChannel{.id = "pay_new", .name = " เงินโอน ", .kind = PaymentChannelKind::cash});
  request.edited.enabled = false;
  request.picture = Bytes{1, 2, 3};
  EXPECT_EQ(apply(std::move(request)).notice, PaymentChannelSaveService::kTransferRestored);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].back(), (PaymentChannel{.id = "transfer",
                                              .name = "เงินโอน",
                                              .iconKey = "bank",
                                              .kind = PaymentChannelKind::custom,
                                              .enabled = false}));
  EXPECT_EQ(pictureWhenHanded, std::vector<bool>{false});
  // Kept under the editor's id, as the picture was picked for it.
  EXPECT_EQ(settle(pictures.load("pay_new", kAnswerShop)), (Bytes{1, 2, 3}));
}

// Staff may add a plain channel but not a merchant box, which is answered with a notice. A blank
// name adds nothing and gives no notice, so an absent notice alone does not mean that a channel
// was added.
TEST_F(PaymentChannelAnswerTest, WhatANewChannelBecomesAndWhoMayAddIt) {
  struct Case {
    const char* name;
    PaymentChannel edited;
    bool owner;
    std::optional<PaymentChannel> added;
    std::string notice;
  };
  const PaymentChannel plain{.id = "pay_2", .name = "บัตรเครดิต", .iconKey = "card", .kind = PaymentChannelKind::custom};
  const PaymentChannel box{.id = "pay_3", .name = "True Money", .iconKey = "wallet"};
  const std::vector<Case> cases = {
      {"a plain channel by staff", plain, false, plain, ""},
      {"a merchant box by the owner", box, true, box, ""},
      {"a merchant box by staff", box, false, std::nullopt, PaymentChannelSaveService::kOwnerChannelsFixed},
      {"a blank name", PaymentChannel{.id = "pay_4", .name = "  "}, true, std::nullopt, ""},
  };
  // Every built-in listed: a channel appended moves no merchant box.
  listed = PaymentChannel::ensureBuiltins(listed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    handed.clear();
    PaymentChannelAnswerRequest request = answer(std::nullopt, true, c.edited);
    request.owner = c.owner;
    EXPECT_EQ(apply(std::move(request)).notice, c.notice);
    if (!c.added) {
      EXPECT_TRUE(handed.empty());
      continue;
    }
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].back(), *c.added);
  }
}

// Both channels leave their kind at the default, so the kind alone does not decide who keeps a
// payload: truemoney keeps it and pay_1 loses it. Both stay at their index, with the name trimmed
// and the enabled flag taken from the edit.
TEST_F(PaymentChannelAnswerTest, AnEditedChannelKeepsItsPayloadOnlyWhenItIsAMerchantBox) {
  const PaymentChannel trueMoney{.id = "truemoney", .name = "TrueMoney", .iconKey = "wallet"};
  listed = {custom, trueMoney};
  for (const PaymentChannel& original : {custom, trueMoney}) {
    SCOPED_TRACE(original.id);
    handed.clear();
    PaymentChannel edited = original;
    edited.name = " ชื่อใหม่ ";
    edited.enabled = false;
    edited.qrPayload = kKeptQrPayload;
    apply(answer(original, true, edited));
    ASSERT_EQ(handed.size(), 1u);
    const PaymentChannel& stored = handed[0][original.id == "truemoney" ? 1 : 0];
    EXPECT_EQ(stored.name, "ชื่อใหม่");
    EXPECT_FALSE(stored.enabled);
    EXPECT_EQ(stored.qrPayload, original.id == "truemoney" ? kKeptQrPayload : "");
  }
}

}  // namespace
}  // namespace tamberlo::testing

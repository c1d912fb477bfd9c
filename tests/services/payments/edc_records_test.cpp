/*
 * Checks the values that surround a card terminal payment: provider names and ids, the amount
 * check, the rule for closing a sale, stored terminal settings and transaction records. The tables
 * pair an input with its expected result, so a new case is one more row. Two reading styles stand
 * side by side: EdcTerminalConfig throws on a value of the wrong JSON kind, while EdcTxnMeta
 * replaces what it cannot read with a fallback. Both must read back equal to what they wrote.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "domain/models/common/json_error.hpp"
#include "services/payments/edc_charge_result.hpp"
#include "services/payments/edc_payment_safety.hpp"
#include "services/payments/edc_terminal_config.hpp"
#include "services/payments/edc_terminal_registry.hpp"
#include "services/payments/edc_txn_meta.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;

TEST(EdcProvider, LabelsAndChannelIds) {
  const std::tuple<EdcProvider, const char*, const char*> rows[] = {
      {EdcProvider::scb, "SCB EDC", "edc_scb"},
      {EdcProvider::kbank, "KBank EDC", "edc_kbank"},
      {EdcProvider::krungthai, "กรุงไทย EDC", "edc_krungthai"},
      {EdcProvider::beamBolt, "Beam Bolt+", "edc_beam_bolt"},
  };
  for (const auto& [provider, label, channel] : rows) {
    EXPECT_EQ(edcLabel(provider), label);
    EXPECT_EQ(edcChannelId(provider), channel);
  }
}

TEST(EdcTerminalRegistry, ProviderForChannelId) {
  // Three ids lead to beamBolt, of which edcChannelId gives only edc_beam_bolt. The match is on
  // exact text: edc_beamBolt, which borrows the provider's JSON spelling, finds nothing, just like
  // a channel without a terminal.
  const std::pair<const char*, std::optional<EdcProvider>> rows[] = {
      {"edc_beam", EdcProvider::beamBolt},
      {"edc_bolt", EdcProvider::beamBolt},
      {"edc_beam_bolt", EdcProvider::beamBolt},
      {"edc_scb", EdcProvider::scb},
      {"edc_krungthai", EdcProvider::krungthai},
      {"card", std::nullopt},
      {"edc_beamBolt", std::nullopt},
  };
  for (const auto& [channel, provider] : rows) {
    EXPECT_EQ(EdcTerminalRegistry::providerForChannelId(channel), provider) << channel;
  }
}

TEST(EdcTerminalRegistry, RequireNamesTheMissingProvider) {
  EdcTerminalRegistry registry;
  EXPECT_EQ(registry[EdcProvider::scb], nullptr);
  try {
    registry.require(EdcProvider::scb);
    // Reached only when require returns. Without this line a require that stopped throwing would
    // skip the catch and let the test pass.
    ADD_FAILURE() << "expected a refusal";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "ยังไม่ได้ลงทะเบียน EDC: SCB EDC");
  }
}

TEST(EdcPaymentSafety, ValidateAmount) {
  // An amount may differ from the bill by less than one satang: 100.005 against 100.01 is half a
  // satang off and passes, 100.0 is a whole one off and is refused. The NaN row shows that the
  // bill is checked for being a real sum too, and the infinity row that two equal values are not
  // enough.
  const std::tuple<double, double, std::optional<std::string>> rows[] = {
      {100.005, 100.01, std::nullopt},
      {150.0, 150.0, std::nullopt},
      {100.0, 100.01, "EDC ต้องรับยอดเท่ากับยอดบิล ไม่มีเงินทอน"},
      {0.0, 0.0, "ยอด EDC ต้องมากกว่า 0"},
      {-5.0, -5.0, "ยอด EDC ต้องมากกว่า 0"},
      {100.0, std::nan(""), "ยอด EDC ต้องมากกว่า 0"},
      {INFINITY, INFINITY, "ยอด EDC ต้องมากกว่า 0"},
  };
  for (const auto& [amount, bill, message] : rows) {
    EXPECT_EQ(EdcPaymentSafety::validateAmount(amount, bill), message) << amount << " / " << bill;
  }
}

TEST(EdcPaymentSafety, OnlyARealApprovalClosesASale) {
  // Each record below is a copy of this one with a single field changed, so a refusal can be put
  // down to that field.
  EdcTxnMeta approved;
  approved.status = EdcChargeStatus::approved;
  approved.cardBrand = "VISA";
  EXPECT_TRUE(EdcPaymentSafety::canCloseSale(approved));
  EdcTxnMeta demo = approved;
  demo.cardBrand = "DEMO";
  EXPECT_FALSE(EdcPaymentSafety::canCloseSale(demo));
  EdcTxnMeta lowerDemo = approved;
  lowerDemo.cardBrand = "demo";
  EXPECT_TRUE(EdcPaymentSafety::canCloseSale(lowerDemo));
  EdcTxnMeta simulated = approved;
  simulated.simulated = true;
  EXPECT_FALSE(EdcPaymentSafety::canCloseSale(simulated));
  EdcTxnMeta declined = approved;
  declined.status = EdcChargeStatus::declined;
  EXPECT_FALSE(EdcPaymentSafety::canCloseSale(declined));
}

TEST(EdcTerminalConfig, ReadsWithDefaults) {
  const auto empty = EdcTerminalConfig::fromJson(ordered_json::object());
  EXPECT_EQ(empty, EdcTerminalConfig::defaults(EdcProvider::scb));
  EXPECT_EQ(empty.timeoutSeconds, 120);

  // A missing or null linkType keeps the provider's default, but an unknown text such as
  // "network2" becomes usb, which is not the beamBolt default. An unknown provider becomes scb, as
  // a missing one does above. A fractional time-out loses its fraction, so 90.7 gives 90 and not
  // 91.
  const std::pair<ordered_json, EdcTerminalConfig> rows[] = {
      {{{"provider", "beamBolt"}}, EdcTerminalConfig::defaults(EdcProvider::beamBolt)},
      {{{"provider", "bolt"}, {"linkType", nullptr}}, EdcTerminalConfig::defaults(EdcProvider::beamBolt)},
      {{{"provider", "beamBolt"}, {"linkType", "network2"}},
       EdcTerminalConfig::defaults(EdcProvider::beamBolt).copyWith({.linkType = EdcLinkType::usb})},
      {{{"provider", "visa"}, {"timeoutSeconds", 90.7}},
       EdcTerminalConfig::defaults(EdcProvider::scb).copyWith({.timeoutSeconds = 90})},
  };
  for (const auto& [json, expected] : rows) EXPECT_EQ(EdcTerminalConfig::fromJson(json), expected) << json.dump();
}

TEST(EdcTerminalConfig, WrongKindOfValueFails) {
  // Unknown words are replaced, but a wrong JSON kind throws: a number or boolean held as text, an
  // id held as a number, and 1 in place of true.
  for (const auto& json : {ordered_json{{"timeoutSeconds", "120"}}, ordered_json{{"enabled", "true"}},
                           ordered_json{{"merchantId", 5}}, ordered_json{{"demoMode", 1}}}) {
    EXPECT_THROW(EdcTerminalConfig::fromJson(json), JsonTypeError) << json.dump();
  }
}

TEST(EdcTerminalConfig, WritesEveryKeyInOrderAndReadsBack) {
  const auto config = EdcTerminalConfig::defaults(EdcProvider::kbank)
                          .copyWith({.linkType = EdcLinkType::bluetooth,
                                     .merchantId = "M",
                                     .terminalId = "T",
                                     .deviceAddress = "AA:BB",
                                     .timeoutSeconds = 200,
                                     .enabled = true});
  const ordered_json json = config.toJson();
  // ordered_json keeps insertion order, so comparing the dumped text checks the key order too.
  // demoMode was not patched and is still written out as false.
  EXPECT_EQ(json.dump(),
            R"({"provider":"kbank","linkType":"bluetooth","merchantId":"M","terminalId":"T","deviceAddress":"AA:BB",)"
            R"("timeoutSeconds":200,"enabled":true,"demoMode":false})");
  EXPECT_EQ(EdcTerminalConfig::fromJson(json), config);
}

TEST(EdcTxnMeta, ReadsLenientlyAndNeverFails) {
  // There is no simulated key here; the DEMO brand alone makes the record simulated, which
  // canCloseSale refuses.
  const auto demo = EdcTxnMeta::fromJson({{"provider", "bolt"}, {"status", "approved"}, {"cardBrand", "DEMO"}});
  EXPECT_EQ(demo.provider, EdcProvider::beamBolt);
  EXPECT_EQ(demo.status, EdcChargeStatus::approved);
  EXPECT_TRUE(demo.simulated);
  EXPECT_EQ(demo.rrn, "");
  EXPECT_EQ(demo.approvedAt, std::nullopt);

  // Each field is null, unknown or of the wrong kind, and none of them throws. An unknown status
  // such as "settled" becomes error, so it is not taken for an approval.
  const auto odd = EdcTxnMeta::fromJson(
      {{"provider", 7}, {"status", "settled"}, {"rrn", nullptr}, {"approvedAt", "yesterday"}, {"simulated", "yes"}});
  EXPECT_EQ(odd.provider, EdcProvider::scb);
  EXPECT_EQ(odd.status, EdcChargeStatus::error);
  EXPECT_FALSE(odd.simulated);
  EXPECT_EQ(EdcTxnMeta::fromJson(ordered_json("text")).status, EdcChargeStatus::error);
}

TEST(EdcTxnMeta, RoundTripsTheTwelveKeysInOrder) {
  EdcTxnMeta meta;
  meta.provider = EdcProvider::beamBolt;
  meta.status = EdcChargeStatus::approved;
  meta.rrn = "ch_1";
  meta.traceNo = "pi_1";
  meta.cardBrand = "VISA";
  meta.approvedAt = DateTime::local(2026, 3, 2, 10, 15, 0);
  const ordered_json json = meta.toJson();
  std::vector<std::string> keys;
  for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"provider", "status", "authCode", "rrn", "traceNo", "maskedPan", "cardBrand",
                                      "terminalId", "merchantId", "message", "approvedAt", "simulated"}));
  EXPECT_EQ(json["provider"], "beamBolt");
  EXPECT_EQ(EdcTxnMeta::fromJson(json), meta);
  // Without an approval time the key is still written, as null, and is not left out.
  EXPECT_TRUE(EdcTxnMeta().toJson()["approvedAt"].is_null());
}

TEST(EdcChargeResult, ErrorAndCancelled) {
  const auto error = EdcChargeResult::error(EdcProvider::kbank, "ไม่ได้");
  EXPECT_EQ(error.meta.provider, EdcProvider::kbank);
  EXPECT_EQ(error.meta.status, EdcChargeStatus::error);
  EXPECT_EQ(error.meta.message, "ไม่ได้");
  EXPECT_FALSE(error.isApproved());
  const auto cancelled = EdcChargeResult::cancelled();
  EXPECT_EQ(cancelled.meta.provider, EdcProvider::beamBolt);
  EXPECT_EQ(cancelled.meta.status, EdcChargeStatus::cancelled);
  EXPECT_EQ(cancelled.meta.message, "ยกเลิกที่เครื่อง");
}

}  // namespace
}  // namespace tamberlo

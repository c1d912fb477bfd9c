#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/async/scheduler.hpp"
#include "platform/time/clock.hpp"
#include "services/payments/beam_bolt_api.hpp"
#include "services/payments/edc_terminal.hpp"

namespace tamberlo {

// The Beam Bolt+ adapter: creates a charge on the terminal through the cloud
// function, polls until the customer has paid, cancelled or the time is up,
// and checks the result before it may close a sale.
class BeamBoltTerminal : public EdcTerminal {
 public:
  static constexpr std::chrono::seconds kPollEvery{2};

  BeamBoltTerminal(BeamBoltApi& api, Scheduler& scheduler, const Clock& clock)
      : api_(api), scheduler_(scheduler), clock_(clock) {}

  EdcProvider provider() const override { return EdcProvider::beamBolt; }
  Future<bool> isReady(const EdcTerminalConfig& config) override;
  Future<EdcChargeResult> charge(const EdcChargeRequest& request, const EdcTerminalConfig& config) override;
  // Sets the flag the polling reads on its next round and sends a cancel at
  // once when a shop is known; the cancel's failure propagates.
  Future<void> cancelPending() override;

  // How long a charge waits for the terminal: the setting clamped to
  // 90–600 s, plus 20 s.
  static std::chrono::seconds waitLimit(int timeoutSeconds);

 private:
  // Refuses a record left by another bill, amount or recorded sale.
  static std::optional<std::string> refusalFor(const nlohmann::ordered_json& record, const std::string& billReference,
                                               int64_t satang);
  Future<nlohmann::ordered_json> cancelRound(const std::string& storeId);
  EdcChargeResult outcome(const nlohmann::ordered_json& reply, const std::string& storeId, int64_t satang) const;

  BeamBoltApi& api_;
  Scheduler& scheduler_;
  const Clock& clock_;
  std::optional<std::string> storeId_;
  bool cancelRequested_ = false;
};

}  // namespace tamberlo

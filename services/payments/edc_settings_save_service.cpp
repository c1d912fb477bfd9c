#include "services/payments/edc_settings_save_service.hpp"

#include <algorithm>

#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

using EdcSaveOutcome = EdcSettingsSaveResult::Outcome;

// The shop's channel list with each terminal channel switched as its
// configuration wants; none when nothing differs.
std::optional<std::vector<PaymentChannel>> alignedChannels(std::vector<PaymentChannel> channels,
                                                           const EdcSettingsMap& configs) {
  bool changed = false;
  for (EdcProvider provider : kEdcProviders) {
    const std::string id = edcChannelId(provider);
    const bool wanted = configs.at(provider).channelOn();
    auto found = std::find_if(channels.begin(), channels.end(), [&id](const PaymentChannel& c) { return c.id == id; });
    if (found == channels.end()) {
      PaymentChannel builtin = *PaymentChannel::builtinById(id);
      builtin.enabled = wanted;
      channels.push_back(std::move(builtin));
      changed = true;
    } else if (found->enabled != wanted) {
      found->enabled = wanted;
      changed = true;
    }
  }
  if (!changed) return std::nullopt;
  return PaymentChannel::ensureBuiltins(channels);
}

// Holds its own copy of the parts: the panel may go meanwhile.
Future<EdcSettingsSaveResult> saveEdcSettings(EdcSettingsSaveService::Parts parts, EdcSettingsSaveRequest request) {
  const std::string storeId = request.opening ? request.opening->storeId : std::string();
  if (trimWhitespace(storeId).empty())
    co_return EdcSettingsSaveResult{.outcome = EdcSaveOutcome::noShop, .message = EdcSettingsSaveService::kNoShop};
  co_await parts.store.saveAll(request.configs, storeId);
  // The opening session is there: a blank shop code returned above.
  const auto& current = parts.session.value();
  if ((request.stillShown && !request.stillShown()) || !current || !current->sameActor(*request.opening))
    co_return EdcSettingsSaveResult{.outcome = EdcSaveOutcome::dropped};
  ShopSettings next = parts.settings.value();
  if (auto channels = alignedChannels(next.paymentChannels, request.configs)) {
    next.paymentChannels = std::move(*channels);
    // A refused write leaves the channels as they were; the page writes its list next.
    co_await parts.persistShopSettings(std::move(next));
  }
  co_return EdcSettingsSaveResult{};
}

}  // namespace

Future<EdcSettingsSaveResult> EdcSettingsSaveService::save(EdcSettingsSaveRequest request) const {
  return saveEdcSettings(parts_, std::move(request));
}

}  // namespace tamberlo

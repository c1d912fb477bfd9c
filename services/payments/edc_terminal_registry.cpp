/*
 * Maps a provider to its card-terminal adapter and translates a payment channel id back to a
 * provider. Lookups hand out plain pointers and references while the map keeps its shared_ptr, so
 * replacing an adapter can end the life of one obtained earlier.
 */
#include "services/payments/edc_terminal_registry.hpp"

#include "core/shell_errors.hpp"

namespace tamberlo {

void EdcTerminalRegistry::registerTerminal(std::shared_ptr<EdcTerminal> terminal) {
  // Read before the move below, which leaves terminal null; the adapter passed in must not be
  // null.
  const EdcProvider provider = terminal->provider();
  terminals_[provider] = std::move(terminal);
}

EdcTerminal* EdcTerminalRegistry::operator[](EdcProvider provider) const {
  auto found = terminals_.find(provider);
  return found == terminals_.end() ? nullptr : found->second.get();
}

EdcTerminal& EdcTerminalRegistry::require(EdcProvider provider) const {
  EdcTerminal* terminal = (*this)[provider];
  if (!terminal) throw StateError("ยังไม่ได้ลงทะเบียน EDC: " + edcLabel(provider));
  return *terminal;
}

std::optional<EdcProvider> EdcTerminalRegistry::providerForChannelId(std::string_view channelId) {
  if (channelId == "edc_beam" || channelId == "edc_bolt") return EdcProvider::beamBolt;
  for (EdcProvider provider : kEdcProviders) {
    if (edcChannelId(provider) == channelId) return provider;
  }
  return std::nullopt;
}

}  // namespace tamberlo

#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "services/payments/edc_terminal.hpp"

namespace tamberlo {

// The adapter of each provider; one per process, built by the composition
// root. Adapters are replaced, never removed.
class EdcTerminalRegistry {
 public:
  // Puts the adapter under its provider, replacing any earlier one.
  void registerTerminal(std::shared_ptr<EdcTerminal> terminal);
  // nullptr when none is registered.
  EdcTerminal* operator[](EdcProvider provider) const;
  // Throws StateError when none is registered.
  EdcTerminal& require(EdcProvider provider) const;

  // "edc_beam" and "edc_bolt" are the channel ids of former versions.
  static std::optional<EdcProvider> providerForChannelId(std::string_view channelId);

 private:
  std::map<EdcProvider, std::shared_ptr<EdcTerminal>> terminals_;
};

}  // namespace tamberlo

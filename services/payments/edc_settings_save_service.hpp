#pragma once

#include <functional>
#include <optional>
#include <string>

#include "domain/models/shop/shop_settings.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "platform/state/state_holder.hpp"
#include "services/payments/edc_settings_store.hpp"

namespace tamberlo {

// The shop's card-terminal configurations as the panel holds them.
struct EdcSettingsSaveRequest {
  // The session the panel was opened under.
  std::optional<StoreSession> opening;
  EdcSettingsMap configs;
  // Whether the asker is still shown once the configurations are stored.
  std::function<bool()> stillShown;
};

struct EdcSettingsSaveResult {
  enum class Outcome {
    saved,
    // No shop to store for: told in Thai.
    noShop,
    // The asker went or another user signed in once they were stored.
    dropped,
  };
  Outcome outcome = Outcome::saved;
  std::string message;

  bool saved() const { return outcome == Outcome::saved; }
};

// Stores the card-terminal configurations and then switches the shop's
// terminal channels to match them: each on only while its terminal is on
// and not in test mode, a missing one added from the built-in list.
class EdcSettingsSaveService {
 public:
  static constexpr const char* kNoShop = "ยังไม่ได้เข้าสู่ระบบร้าน";

  struct Parts {
    const StateHolder<std::optional<StoreSession>>& session;
    const StateHolder<ShopSettings>& settings;
    std::function<Future<bool>(ShopSettings)> persistShopSettings;
    EdcSettingsStore& store;
  };

  explicit EdcSettingsSaveService(Parts parts) : parts_(std::move(parts)) {}

  // A failed store or channel write is thrown on.
  Future<EdcSettingsSaveResult> save(EdcSettingsSaveRequest request) const;

 private:
  Parts parts_;
};

}  // namespace tamberlo

#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/cloud/cloud_app.hpp"
#include "core/cloud/cloud_retry.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "platform/cloud/cloud_kit.hpp"
#include "platform/log/logger.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/payments/edc_terminal_config.hpp"

namespace tamberlo {

// One configuration per provider, always all four in declaration order.
using EdcSettingsMap = std::map<EdcProvider, EdcTerminalConfig>;

// The shop's card-terminal settings: kept on the device and mirrored in the
// shop's cloud profile, where the cloud copy wins when it exists. Nothing is
// cached: each load reads the device and, when possible, the cloud.
class EdcSettingsStore {
 public:
  struct Dependencies {
    Preferences& preferences;
    AccountDeletionLocalFence& fence;
    CloudKit cloud;
    // Whether the cloud client has been started in this process.
    const CloudApp& cloudApp;
    CloudRetry& retry;
    const Clock& clock;
    Logger& logger;
  };

  explicit EdcSettingsStore(Dependencies deps) : deps_(deps) {}

  // Never fails; the demo shop always gets the defaults.
  Future<EdcSettingsMap> loadAll(std::string shopId);
  Future<EdcTerminalConfig> load(EdcProvider provider, std::string shopId);
  // Fails for the demo shop and when the device does not keep the settings
  // ("บันทึกข้อมูลในเครื่องไม่สำเร็จ"). A cloud write that fails leaves the
  // local copy marked as not yet pushed, so the next load pushes it instead
  // of taking the older cloud copy.
  Future<void> saveAll(EdcSettingsMap settings, std::string shopId);

  bool cloudAvailable() const { return deps_.cloudApp.exists(); }

  static EdcSettingsMap defaults();
  // Provider name → configuration; "beam" and "bolt" of former versions
  // fill an unset Beam Bolt+ entry. Throws JsonTypeError for a wrong value.
  static EdcSettingsMap fromRaw(const nlohmann::ordered_json& raw);
  static nlohmann::ordered_json toRaw(const EdcSettingsMap& settings);
  static std::optional<EdcTerminalConfig> mergeLegacySoftpos(const nlohmann::ordered_json* beam,
                                                             const nlohmann::ordered_json* bolt);
  static bool entryConfigured(const EdcTerminalConfig& config);
  static bool hasAnyConfigured(const EdcSettingsMap& settings);
  static std::string key(const std::string& storeId);

 private:
  EdcSettingsMap loadLocal(const std::string& storeId);
  // False when the write was refused or failed.
  Future<bool> saveLocal(const std::string& storeId, const EdcSettingsMap& settings);
  // False when the cloud write failed; the failure is logged.
  Future<bool> pushCloud(const std::string& storeId, const EdcSettingsMap& settings);
  Future<EdcSettingsMap> pullCloud(const std::string& storeId, const EdcSettingsMap& local);
  // Settings saved here that the cloud has not received yet.
  bool unpushed(const std::string& storeId) const;
  Future<void> markUnpushed(const std::string& storeId, bool unpushed);

  Dependencies deps_;
};

}  // namespace tamberlo

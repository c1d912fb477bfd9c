#pragma once

#include "features/admin/parts/setting_access_rules.hpp"
#include "features/admin/settings/devices/printer_devices.hpp"
#include "features/hub/setting_checks.hpp"
#include "features/hub/till_providers.hpp"

namespace tamberlo {

// Reads one of the hub's parts at each call, so a part the hub makes at its
// first read is still made only when a page first uses it.
template <auto Provider>
auto hubPart(TillProviders& hub) {
  return [&hub]() -> decltype(auto) { return (hub.*Provider)(); };
}

// The settings checks over the hub's session, owner flag and rights, read
// at each check.
inline SettingChecks settingChecksOver(TillProviders& hub) {
  return {.isCurrentOwner = [&hub](const auto& session) { return isCurrentShopOwner(hub, session); },
          .allowOwner = [&hub](const QWidget* context,
                               const auto& session) { return allowShopOwnerSetting(hub, context, session); },
          .allowStaff = [&hub](const QWidget* context,
                               StaffPermission permission) { return allowStaffSetting(hub, context, permission); }};
}

// The hub's printer devices, each made at its first use.
inline PrinterDevices printerDevicesOf(TillProviders& hub) {
  return {.probe = hubPart<&TillProviders::printerProbeProvider>(hub),
          .bluetoothStickers = hubPart<&TillProviders::bluetoothStickerPrinterProvider>(hub),
          .niimbotStickers = hubPart<&TillProviders::niimbotStickerPrinterProvider>(hub),
          .directStickers = hubPart<&TillProviders::directStickerPrinterProvider>(hub),
          .cardReader = hubPart<&TillProviders::thaiIdCardReaderProvider>(hub)};
}

}  // namespace tamberlo

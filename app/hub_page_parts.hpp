#pragma once

#include "features/admin/parts/setting_access_rules.hpp"
#include "features/admin/settings/devices/printer_devices.hpp"
#include "features/hub/setting_checks.hpp"
#include "features/hub/till_providers.hpp"

namespace tamberlo {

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
  return {.probe = [&hub]() -> PrinterProbe& { return hub.printerProbeProvider(); },
          .bluetoothStickers = [&hub]() -> BluetoothStickerPrinter& { return hub.bluetoothStickerPrinterProvider(); },
          .niimbotStickers = [&hub]() -> NiimbotStickerPrinter& { return hub.niimbotStickerPrinterProvider(); },
          .directStickers = [&hub]() -> DirectStickerPrinter& { return hub.directStickerPrinterProvider(); },
          .cardReader = [&hub]() -> ThaiIdCardReaderService& { return hub.thaiIdCardReaderProvider(); }};
}

}  // namespace tamberlo

/*
 * Registers the functions that build the printer, sticker printer, sound and customer display
 * pages. Nothing is built at registration: each function keeps copies of the sources and makes a
 * new page when the registry calls it.
 */
#include "features/admin/settings/devices/device_settings_pages.hpp"

#include "features/admin/settings/devices/settings_customer_display_page.hpp"
#include "features/admin/settings/devices/settings_printers_page.hpp"
#include "features/admin/settings/devices/settings_sound_page.hpp"
#include "ui/system/file_dialog_image_picker.hpp"

namespace tamberlo {

void registerDeviceSettingsPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                                 DeviceSettingsPageSources sources) {
  // Holds the settings by reference while everything around it is copied, so they have to outlive
  // the registered functions and the pages made from them.
  auto persist = [&settings = base.settings](ShopSettings next) {
    return settings.persistShopSettings(std::move(next));
  };
  // One page class serves both routes. stickerOnly is captured by value, so each registered
  // function keeps the flag of its own pass through the loop.
  for (const bool stickerOnly : {false, true}) {
    pages.use(stickerOnly ? WorkspacePage::stickerPrinter : WorkspacePage::settingsPrintersPage,
              [base, sources, persist, stickerOnly](const RouteMatch&, auto go) {
                return new SettingsPrintersPage({.shared = base.shared,
                                                 .isShopOwner = sources.isShopOwner(),
                                                 .devices = sources.devices,
                                                 .printers = sources.printers,
                                                 .stations = sources.stations,
                                                 .persistShopSettings = persist,
                                                 .scheduler = base.scheduler,
                                                 .clock = base.clock,
                                                 .printDialog = base.printDialog,
                                                 .go = std::move(go)},
                                                stickerOnly);
              });
  }
  pages.use(WorkspacePage::settingsSoundPage, [sources](const RouteMatch&, auto go) {
    return new SettingsSoundPage(
        {.settings = sources.soundSettings(), .sounds = sources.sounds(), .leave = [go] { go("/admin"); }});
  });
  pages.use(WorkspacePage::settingsCustomerDisplayPage, [base, sources, persist](const RouteMatch&, auto go) {
    return new SettingsCustomerDisplayPage({.shared = base.shared,
                                            .checks = sources.checks,
                                            .makePicker = [](QWidget* page) -> std::unique_ptr<ImagePicker> {
                                              return std::make_unique<FileDialogImagePicker>(page);
                                            },
                                            .codec = sources.codec,
                                            .persistShopSettings = persist,
                                            .leave = [go] { go("/admin"); }});
  });
}

}  // namespace tamberlo

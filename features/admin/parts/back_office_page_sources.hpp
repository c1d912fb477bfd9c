#pragma once

#include "core/demo_shop.hpp"
#include "core/io/file_dialogs.hpp"
#include "core/io/text_files.hpp"
#include "features/admin/parts/staff_access.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/http/http_client.hpp"
#include "platform/time/clock.hpp"
#include "services/print/pdf/pdf_print_dialog.hpp"
#include "services/settings/shop_settings_hydration.hpp"
#include "ui/navigation/workspace_page_registry.hpp"

namespace tamberlo {

// What most back-office pages are built with; each area's registration adds
// what its own pages reach beyond it.
struct BackOfficePageSources {
  TillSharedState& shared;
  Scheduler& scheduler;
  Clock& clock;
  // Picking and saving the user's files, modal over the main window.
  FileDialogs& fileDialogs;
  PdfPrintDialog& printDialog;
  // Product pictures and map tiles.
  HttpClient& http;
  // Saves the shop's settings on this device and in the cloud.
  ShopSettingsHydration& settings;
  WorkspaceRouting routing;
  // The signed-in staff member's rights, reached when a page opens.
  std::function<StaffAccess()> staffAccess;

  TextFiles files() const { return textFilesThrough(fileDialogs); }
  // Signed in to the demo shop, whose pages of real-world links stay closed.
  bool inDemoShop() const {
    const auto& session = shared.sessionProvider.value();
    return DemoShop::isDemo(session ? session->storeId : std::string());
  }
};

}  // namespace tamberlo

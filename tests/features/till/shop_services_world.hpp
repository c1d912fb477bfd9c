/*
 * Adds to the till page world the steps that reach the counter services: open() brings up the
 * overlay from the till menu, choose() switches it to one kind of service, and the readers look at
 * the overlay, the customer display and the cart.
 */
#pragma once

#include <QPushButton>
#include <QTest>

#include "features/till/counter_services/bill_page.hpp"
#include "features/till/counter_services/shop_service_fields.hpp"
#include "features/till/counter_services/shop_services_overlay.hpp"
#include "features/till/counter_services/shop_services_page.hpp"
#include "features/till/counter_services/topup_page.hpp"
#include "features/till/counter_services/transfer_wizard_page.hpp"
#include "tests/features/till/till_page_world.hpp"

namespace tamberlo::testing {

// The till page with its counter services opened from the menu.
class ShopServicesWorld : public TillPageWorld {
 public:
  explicit ShopServicesWorld(QSize size = {1280, 720}) : TillPageWorld(size) {}

  // Mounts the page if that hasn't happened yet, so whatever has to be set before mount() must be
  // set before this call.
  ShopServicesPage* open() {
    if (!page) mount();
    page->runTillMenu(TillMenu::services);
    harness.settle();
    advance(1);
    return servicesPage();
  }
  ShopServicesPage* servicesPage() {
    ShopServicesOverlay* overlay = page->shopServicesOverlay();
    return overlay ? overlay->page() : nullptr;
  }
  template <class Form>
  Form* form() {
    return servicesPage() ? servicesPage()->findChild<Form*>() : nullptr;
  }
  // Call open() first: servicesPage() is null while there is no overlay, and form() then returns
  // null as well.
  template <class Form>
  Form* choose(ShopServiceKind kind) {
    servicesPage()->selectKind(kind);
    harness.settle();
    advance(1);
    return form<Form>();
  }
  bool overlayOpen() { return hub.shopServicesOverlayOpenProvider.value(); }
  const CustomerDisplaySnapshot& shown() { return hub.customerDisplayBridgeProvider().current(); }
  std::vector<std::string> lineNames() {
    std::vector<std::string> names;
    for (const auto& line : cart().state().lines) names.push_back(line.name);
    return names;
  }
};

}  // namespace tamberlo::testing

#pragma once

#include <functional>

#include "features/admin/parts/back_office_page_sources.hpp"
#include "features/admin/settings/payments/payment_settings_services.hpp"

namespace tamberlo {

// Registers the payment settings and the old PromptPay and EDC links that
// lead to them; `services` gives what the pages reach, with their way back.
void registerPaymentSettingsPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                                  std::function<PaymentSettingsServices(std::function<void()> back)> services);

}  // namespace tamberlo

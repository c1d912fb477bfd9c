#pragma once

#include <string>

#include "domain/models/counter_services/shop_service_fees.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "features/till/counter_services/transfer_wizard_rules.hpp"
#include "services/bridge/customer_display_snapshot.hpp"

namespace tamberlo {

// What the customer display shows at a step of the transfer: the consent
// notices, the phone pad, or the entry for a field with its request.
CustomerDisplaySnapshot transferStepSnapshot(TransferStep step, const TransferValues& values,
                                             const std::string& requestId, const ServiceFeeCharge& charge,
                                             const ShopSettings& settings);
// The transfer put into the cart, waiting for the customer's payment.
CustomerDisplaySnapshot transferWaitingSnapshot(const TransferValues& values, const ServiceFeeCharge& charge,
                                                const ShopSettings& settings);

}  // namespace tamberlo

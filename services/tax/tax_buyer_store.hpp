// Least form of the tax-invoice buyer book: created and hydrated by the till's holder; to be completed by the store's own work.
#pragma once

#include "services/stores/stand_in_store.hpp"

namespace tamberlo {

// The tax-invoice buyers of the device's shops.
class TaxBuyerStore : public StandInStore {};

}  // namespace tamberlo

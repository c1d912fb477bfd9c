// Least form of the cash-shift store: created and hydrated by the till's holder; to be completed by the store's own work.
#pragma once

#include "services/stores/stand_in_store.hpp"

namespace tamberlo {

// The cash shifts of this device.
class ShiftStore : public StandInStore {};

}  // namespace tamberlo

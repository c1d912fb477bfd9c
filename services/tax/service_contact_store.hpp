// Least form of the counter-service contact book: created and hydrated by the till's holder; to be completed by the store's own work.
#pragma once

#include "services/stores/stand_in_store.hpp"

namespace tamberlo {

// The saved customers of the counter services.
class ServiceContactStore : public StandInStore {};

}  // namespace tamberlo

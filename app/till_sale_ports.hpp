#pragma once

#include "services/sale/sale_completion_ports.hpp"

namespace tamberlo {

class ShopServicesComposition;

// The sale completion's ports over the hub's holders and its sale services,
// each read at the moment of the sale; the hub must outlive them.
SaleCompletionPorts tillSalePorts(ShopServicesComposition& hub);

}  // namespace tamberlo

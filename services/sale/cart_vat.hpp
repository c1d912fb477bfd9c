#pragma once

#include <span>

#include "domain/models/sale/cart_line.hpp"
#include "domain/models/shop/shop_settings.hpp"

namespace tamberlo {

// The VAT of a cart in baht, unrounded: the service-fee lines' own VAT
// always, plus, with VAT on, the VAT of the VAT-able goods after the whole
// `discount` came off them. The total never changes with it.
double cartVatForSale(std::span<const CartLine> lines, const ShopSettings& settings, double discount);

}  // namespace tamberlo

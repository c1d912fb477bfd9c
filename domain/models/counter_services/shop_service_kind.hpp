#pragma once

#include <string_view>

namespace tamberlo {

// The counter services of the till.
enum class ShopServiceKind { transfer, topup, billPay };

const char* toName(ShopServiceKind kind);
ShopServiceKind shopServiceKindFromName(std::string_view name, ShopServiceKind fallback);
// The name the user sees: "โอนเงิน", "เติมเงินมือถือ", "ชำระบิล".
const char* thaiName(ShopServiceKind kind);

}  // namespace tamberlo

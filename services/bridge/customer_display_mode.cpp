/*
 * Maps display modes to the names they are stored under and back, both ways through one table.
 */
#include "services/bridge/customer_display_mode.hpp"

#include <utility>

#include "domain/models/common/json_read.hpp"

namespace tamberlo {
namespace {

// These texts are what stored snapshots contain. Changing one makes snapshots written earlier read
// as the caller's fallback, and a new mode needs its row here to be read back.
constexpr std::pair<CustomerDisplayMode, const char*> kModes[] = {
    {CustomerDisplayMode::cart, "cart"},
    {CustomerDisplayMode::promptPay, "promptPay"},
    {CustomerDisplayMode::paymentQr, "paymentQr"},
    {CustomerDisplayMode::thankYou, "thankYou"},
    {CustomerDisplayMode::idle, "idle"},
    {CustomerDisplayMode::lineFriend, "lineFriend"},
    {CustomerDisplayMode::calculator, "calculator"},
    {CustomerDisplayMode::service, "service"},
    {CustomerDisplayMode::memberPhone, "memberPhone"},
    {CustomerDisplayMode::serviceConsent, "serviceConsent"},
    {CustomerDisplayMode::serviceTopup, "serviceTopup"},
    {CustomerDisplayMode::serviceTransfer, "serviceTransfer"},
};

}  // namespace

const char* toName(CustomerDisplayMode mode) { return json::enumName(mode, kModes); }

CustomerDisplayMode customerDisplayModeFromName(std::string_view name, CustomerDisplayMode fallback) {
  return json::enumFromName(name, kModes, fallback);
}

}  // namespace tamberlo

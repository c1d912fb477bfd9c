/*
 * Decides whether a shop name is a real one or a placeholder, and picks the name customers see
 * from the session and the settings.
 */
#include "domain/models/shop/shop_name_rules.hpp"

#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

// The product's name and its former name in Thai script.
constexpr std::string_view kThaiProductName = "แทมเบอร์โล";
constexpr std::string_view kThaiFormerShopName = "ร้านมาร์เควล";

}  // namespace

bool isBootstrapShopName(std::string_view name) {
  const std::string trimmed = trimWhitespace(name);
  if (trimmed.empty()) return true;
  // Lowered because the list below is in lower case.
  const std::string lower = asciiLowerCase(trimmed);
  for (std::string_view placeholder : {"tamberlo", "tamber lo", "marquel pos", "ร้านtamberlo"}) {
    if (lower == placeholder) return true;
  }
  return trimmed == kThaiProductName || trimmed == kThaiFormerShopName;
}

const std::string& preferRealShopName(const std::string& first, const std::string& second) {
  // The second name wins only in this case; when both are real, the first is kept.
  if (!isBootstrapShopName(second) && isBootstrapShopName(first)) return second;
  if (!isBlank(first)) return first;
  if (!isBlank(second)) return second;
  return first;
}

std::string resolveCustomerDisplayShopName(const std::optional<std::string>& sessionName,
                                           const std::string& settingsName) {
  // Needs to be a named local: chosen may refer to it, and a temporary would be gone before chosen
  // is used.
  const std::string session = sessionName.value_or("");
  const std::string& chosen = preferRealShopName(settingsName, session);
  // Reached when neither name is real, so a placeholder never gets to the customer.
  if (isBootstrapShopName(chosen)) return "ร้านค้า";
  return trimWhitespace(chosen);
}

}  // namespace tamberlo

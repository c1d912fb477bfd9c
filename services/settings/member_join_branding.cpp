#include "services/settings/member_join_branding.hpp"

#include "domain/models/record_text.hpp"
#include "platform/codec/utf8.hpp"
#include "services/auth/shop_phone.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;

// Absent counts as naming the shop; anything but a text of the shop does not.
bool namesShop(const ordered_json& object, const std::string& shop) {
  auto found = object.find("storeId");
  if (found == object.end()) return true;
  return found->is_string() && normalizePhone(found->get<std::string>()) == shop;
}

std::size_t characters(const std::string& text) { return decodeUtf8(text).size(); }

}  // namespace

std::optional<ordered_json> MemberJoinBranding::projectionFromCanonical(std::string_view storeId,
                                                                        const ordered_json& document) {
  try {
    const std::string shop = normalizePhone(storeId);
    if (shop.empty() || !document.is_object() || !namesShop(document, shop)) return std::nullopt;
    const ordered_json* profile = &document;
    auto nested = document.find("profile");
    if (nested != document.end() && !nested->is_null()) {
      if (!nested->is_object()) return std::nullopt;
      profile = &*nested;
    }
    if (!namesShop(*profile, shop)) return std::nullopt;
    auto name = profile->find("shopName");
    auto logo = profile->find("memberLogoBase64");
    auto updatedAt = document.find("updatedAt");
    if (name == profile->end() || !name->is_string()) return std::nullopt;
    const std::string shopName = name->get<std::string>();
    if (isBlank(shopName) || characters(shopName) > kMaxNameLength) return std::nullopt;
    std::string logoText;
    if (logo != profile->end()) {
      if (!logo->is_string()) return std::nullopt;
      logoText = logo->get<std::string>();
    }
    if (characters(logoText) > kMaxLogoLength) return std::nullopt;
    if (updatedAt == document.end() || !updatedAt->is_string()) return std::nullopt;
    const std::string updated = updatedAt->get<std::string>();
    if (updated.empty() || characters(updated) > kMaxUpdatedAtLength) return std::nullopt;
    return ordered_json{{"storeId", shop}, {"shopName", shopName}, {"memberLogoBase64", logoText}, {"updatedAt", updated}};
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace tamberlo

/*
 * Converts display snapshots to and from JSON and derives branded or priced copies of them. The
 * derived copies leave the original untouched, so a producer can fill in a screen, add the shop's
 * money block and then hand the result on for encoding. Encoding needs a clock because the text
 * carries the time it was made.
 */
#include "services/bridge/customer_display_snapshot.hpp"

#include "domain/models/common/json_read.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/bridge/customer_display_money.hpp"
#include "services/bridge/shop_logo_base64.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// Leaving the key out, instead of writing null, lets fromJson read the field back as not set.
template <class T>
void putIfSet(Json& json, const char* key, const std::optional<T>& value) {
  if (value) json[key] = *value;
}

// This overload wins over the template for an image text and writes the string it holds.
void putIfSet(Json& json, const char* key, const std::optional<ImmutableText>& value) {
  if (value) json[key] = value->str();
}

}  // namespace

CustomerDisplaySnapshot CustomerDisplaySnapshot::fromJson(const Json& json) {
  if (!json.is_object()) throw JsonTypeError("customer display snapshot is not a map");
  const auto modeName = json::optString(json, "mode");
  // A missing mode and an unknown name both end as idle, so a display can read a snapshot with a
  // mode it does not know.
  return CustomerDisplaySnapshot{
      .mode = modeName ? customerDisplayModeFromName(*modeName, CustomerDisplayMode::idle) : CustomerDisplayMode::idle,
      .lines = json::readList(json, "lines", [](const Json& line) { return CustomerDisplayLine::fromJson(line); }),
      .totalHint = json::readDouble(json, "totalHint"),
      .promoTotal = json::optDouble(json, "promoTotal"),
      .promptPayPayload = json::optString(json, "promptPayPayload"),
      .qrChannelId = json::optString(json, "qrChannelId"),
      .qrStoreId = json::optString(json, "qrStoreId"),
      .qrImageB64 = json::optString(json, "qrImageB64"),
      .message = json::optString(json, "message"),
      .shopName = json::optString(json, "shopName"),
      .shopLogoB64 = json::optString(json, "shopLogoB64"),
      .subtotal = json::optDouble(json, "subtotal"),
      .vatAmount = json::optDouble(json, "vatAmount"),
      .vatLabel = json::optString(json, "vatLabel"),
      .netTotal = json::optDouble(json, "netTotal"),
      .vatEnabled = json::optBool(json, "vatEnabled"),
      .vatRate = json::optDouble(json, "vatRate"),
      .pricesIncludeVat = json::optBool(json, "pricesIncludeVat"),
      .memberName = json::optString(json, "memberName"),
      .memberPhone = json::optString(json, "memberPhone"),
      .memberPoints = json::optInt(json, "memberPoints"),
      .changeAmount = json::optDouble(json, "changeAmount"),
  };
}

// The ordered JSON type keeps keys in the order they are added here. The mode, the lines and
// totalHint are written even when empty or zero; the other fields depend on being set.
Json CustomerDisplaySnapshot::toJson(const Clock& clock) const {
  Json json;
  json["mode"] = toName(mode);
  json["lines"] = Json::array();
  for (const auto& line : lines) json["lines"].push_back(line.toJson());
  json["totalHint"] = totalHint;
  putIfSet(json, "promoTotal", promoTotal);
  putIfSet(json, "promptPayPayload", promptPayPayload);
  putIfSet(json, "qrChannelId", qrChannelId);
  putIfSet(json, "qrStoreId", qrStoreId);
  putIfSet(json, "qrImageB64", qrImageB64);
  putIfSet(json, "message", message);
  putIfSet(json, "shopName", shopName);
  putIfSet(json, "shopLogoB64", shopLogoB64);
  putIfSet(json, "subtotal", subtotal);
  putIfSet(json, "vatAmount", vatAmount);
  putIfSet(json, "vatLabel", vatLabel);
  putIfSet(json, "netTotal", netTotal);
  putIfSet(json, "vatEnabled", vatEnabled);
  putIfSet(json, "vatRate", vatRate);
  putIfSet(json, "pricesIncludeVat", pricesIncludeVat);
  putIfSet(json, "memberName", memberName);
  putIfSet(json, "memberPhone", memberPhone);
  putIfSet(json, "memberPoints", memberPoints);
  putIfSet(json, "changeAmount", changeAmount);
  json["ts"] = clock.now().millisecondsSinceEpoch();
  return json;
}

std::string CustomerDisplaySnapshot::encode(const Clock& clock) const { return toJson(clock).dump(); }

// A patch can replace a value but not clear one, since an empty member means keep. Fields outside
// the patch are carried over as they are.
CustomerDisplaySnapshot CustomerDisplaySnapshot::copyWith(Patch patch) const {
  CustomerDisplaySnapshot copy = *this;
  if (patch.mode) copy.mode = *patch.mode;
  if (patch.qrChannelId) copy.qrChannelId = std::move(patch.qrChannelId);
  if (patch.message) copy.message = std::move(patch.message);
  if (patch.shopName) copy.shopName = std::move(patch.shopName);
  if (patch.shopLogoB64) copy.shopLogoB64 = std::move(patch.shopLogoB64);
  return copy;
}

// Replaces a name already on the snapshot, unlike withShopMoney, which keeps it.
CustomerDisplaySnapshot CustomerDisplaySnapshot::withShopBranding(const ShopSettings& shop) const {
  return copyWith({.shopName = shop.shopName, .shopLogoB64 = shopLogoBase64(shop)});
}

CustomerDisplaySnapshot CustomerDisplaySnapshot::withShopMoney(const ShopSettings& shop, double amount,
                                                               std::optional<double> vatAmount) const {
  // A given VAT amount is treated as contained in the price: amount 20 with VAT 1.31 keeps both
  // subtotal and net total at 20. Without one, the shop's own rule decides, and the net total may
  // exceed the amount.
  const CustomerDisplayMoney money = vatAmount ? CustomerDisplayMoney{.subtotal = amount,
                                                                      .vatAmount = *vatAmount,
                                                                      .vatLabel = vatRateLabel(shop.vatRate),
                                                                      .netTotal = amount}
                                               : CustomerDisplayMoney::fromShop(shop, amount);
  CustomerDisplaySnapshot copy = *this;
  copy.subtotal = money.subtotal;
  copy.vatAmount = money.vatAmount;
  copy.vatLabel = money.vatLabel;
  copy.netTotal = money.netTotal;
  // With a given VAT the flags describe that amount and not the shop's setting: VAT counts as on
  // when it is above 0, and prices count as including it.
  copy.vatEnabled = vatAmount ? *vatAmount > 0 : shop.vatEnabled;
  copy.pricesIncludeVat = vatAmount ? true : shop.pricesIncludeVat;
  copy.vatRate = shop.vatRate;
  // A name set earlier by the producer stays, while the logo below is replaced in any case.
  if (!copy.shopName) copy.shopName = shop.shopName;
  copy.shopLogoB64 = shopLogoBase64(shop);
  return copy;
}

bool CustomerDisplaySnapshot::hasMember() const {
  return (memberName && !isBlank(*memberName)) || (memberPhone && !isBlank(*memberPhone));
}

std::string CustomerDisplaySnapshot::memberChipLabel() const {
  const std::string name = memberName ? trimWhitespace(*memberName) : std::string();
  const std::string phone = memberPhone ? trimWhitespace(*memberPhone) : std::string();
  // Blank texts were trimmed to empty above, so they fall through to the next choice.
  std::string label = !name.empty() ? name : !phone.empty() ? phone : std::string("สมาชิก");
  // Tests whether the points are known, not whether they are above zero: a member with neither
  // name nor phone and 0 points reads "สมาชิก · แต้ม 0".
  if (memberPoints) label += " · แต้ม " + std::to_string(*memberPoints);
  return label;
}

}  // namespace tamberlo

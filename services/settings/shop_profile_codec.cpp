/*
 * Converts shop settings to JSON and back. Both encoders share encode and differ in two flags, for
 * the token key and the logo keys. decodeProfile lays the JSON over a base, or over the default
 * profile when there is none, so a key left out by an encoder keeps the base's value, while a key
 * written empty can clear it. Channels and pictures get their own readers, which pass over entries
 * they cannot use, and demo shops may be answered with fixed settings before the JSON is looked
 * at.
 */
#include "services/settings/shop_profile_codec.hpp"

#include <set>

#include "core/demo_shop.hpp"
#include "domain/models/common/json_read.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/codec/base64.hpp"
#include "services/media/member_logo_thumbnail.hpp"
#include "services/settings/default_shop_profile.hpp"
#include "services/settings/demo_profile.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;
using Bytes = ShopSettings::Bytes;

// The display pictures are written twice, as a full list and as the first picture alone. Decoding
// prefers the list and turns to the single key only when there is no list.
constexpr const char* kPicturesKey = "customerDisplayImagesBase64";
constexpr const char* kFirstPictureKey = "customerDisplayImageBase64";

std::string base64Of(const std::optional<Bytes>& bytes) { return bytes ? base64Encode(*bytes) : std::string(); }

// A false flag leaves the keys out altogether instead of writing them empty, and decoding depends
// on that difference.
ordered_json encode(const ShopSettings& s, bool withToken, bool withLogo) {
  ordered_json channels = ordered_json::array();
  for (const PaymentChannel& channel : s.paymentChannels) channels.push_back(channel.toJson());
  ordered_json pictures = ordered_json::array();
  for (const Bytes& picture : s.customerDisplayImages) pictures.push_back(base64Encode(picture));
  // An ordered JSON keeps the order of insertion, so the entries here and the assignments below
  // fix the order of keys in the text.
  ordered_json json{
      {"storeId", s.storeId},
      {"shopName", s.shopName},
      {"address", s.address},
      {"phone", s.phone},
      {"taxId", s.taxId},
      {"branchName", s.branchName},
      {"taxCompanyName", s.taxCompanyName},
      {"vatEnabled", s.vatEnabled},
      {"vatRate", s.vatRate},
      {"pricesIncludeVat", s.pricesIncludeVat},
      {"printTaxOnSlip", s.printTaxOnSlip},
      {"printLogoOnSlip", s.printLogoOnSlip},
      {"printPromptPayOnSlip", s.printPromptPayOnSlip},
      {"promptPayId", s.promptPayId},
      {"promptPayName", s.promptPayName},
      {"receiptHeader", s.receiptHeader},
      {"receiptFooter", s.receiptFooter},
      {"approxCostPercent", s.approxCostPercent},
      {"pointsPerBaht", s.pointsPerBaht},
      {"paymentChannels", channels},
      {"onlineOrdersEnabled", s.onlineOrdersEnabled},
      {"lineId", s.lineId},
      {"liffId", s.liffId},
  };
  // Never the token itself: the cloud copy is written empty.
  if (withToken) json[ShopProfileCodec::kTokenKey] = "";
  json["tillShiftIconId"] = s.tillShiftIconId;
  json["tillServicesIconId"] = s.tillServicesIconId;
  json["sessionLockMinutes"] = s.sessionLockMinutes;
  // An unset coordinate gets no key, and decoding then keeps whatever point the base has.
  if (s.shopLat) json["shopLat"] = *s.shopLat;
  if (s.shopLng) json["shopLng"] = *s.shopLng;
  json["serviceFees"] = s.serviceFees.toJson();
  // A written but empty logo key means that the shop has no logo; leaving out both keys means that
  // nothing is said about it.
  if (withLogo) {
    json[ShopProfileCodec::kMemberLogoKey] = base64Of(memberLogoThumbnail(s.logoBytes));
    json[ShopProfileCodec::kLogoKey] = base64Of(s.logoBytes);
  }
  json[kPicturesKey] = pictures;
  // Empty when there are no pictures, which decodedText reads as none.
  json[kFirstPictureKey] = s.customerDisplayImages.empty() ? "" : base64Encode(s.customerDisplayImages.front());
  return json;
}

// Null, a value that is not text and an empty text all count as no picture, so they are never
// handed to the base64 decoder.
std::optional<Bytes> decodedText(const ordered_json& value) {
  if (!value.is_string() || value.get<std::string>().empty()) return std::nullopt;
  return base64Decode(value.get<std::string>());
}

// Assigns only a value that was found, which is how a missing key leaves the base's field alone.
template <class T>
void take(std::optional<T> value, T& field) {
  if (value) field = std::move(*value);
}

std::vector<PaymentChannel> readChannels(const ordered_json& list) {
  std::vector<PaymentChannel> channels;
  std::set<std::string> seen;
  for (const ordered_json& element : list) {
    if (!element.is_object()) continue;
    PaymentChannel channel = PaymentChannel::fromJson(element);
    // The first channel with an id wins and later ones are dropped: ids a, b, a give a, b. An
    // empty id is skipped before it reaches the set.
    if (channel.id.empty() || !seen.insert(channel.id).second) continue;
    channels.push_back(std::move(channel));
  }
  // Runs on the cleaned list, so even an empty array in the JSON comes back with the built-in
  // channels.
  return PaymentChannel::ensureBuiltins(channels);
}

// The display pictures when the JSON says anything about them.
std::optional<std::vector<Bytes>> readPictures(const ordered_json& json) {
  const bool listed = json.contains(kPicturesKey);
  const bool single = json.contains(kFirstPictureKey);
  std::vector<Bytes> pictures;
  // Stays null when the list key holds something other than an array, and the single picture is
  // then tried instead.
  const ordered_json* list = listed && json.at(kPicturesKey).is_array() ? &json.at(kPicturesKey) : nullptr;
  if (list) {
    // An array decides alone, even an empty one: a list of [] beside a filled single key gives no
    // pictures.
    for (const ordered_json& element : *list) {
      if (auto picture = decodedText(element)) pictures.push_back(std::move(*picture));
    }
  } else if (single) {
    if (auto picture = decodedText(json.at(kFirstPictureKey))) pictures.push_back(std::move(*picture));
  }
  // Nothing is returned only when both keys are missing, which keeps the base's pictures. An empty
  // vector, by contrast, replaces them.
  if (pictures.empty() && !listed && !single) return std::nullopt;
  return pictures;
}

}  // namespace

// Leaves the token key out and includes the logo whether it changed or not.
ordered_json ShopProfileCodec::encodeProfile(const ShopSettings& settings) { return encode(settings, false, true); }

// Writes the token key empty, and the logo keys only when the caller says the logo changed, so an
// unchanged one is not sent again.
ordered_json ShopProfileCodec::encodeCloudProfile(const ShopSettings& settings, bool logoChanged) {
  return encode(settings, true, logoChanged);
}

ShopSettings ShopProfileCodec::decodeProfile(const ordered_json& json, const std::string& storeId,
                                             const std::optional<ShopSettings>& base) {
  if (DemoShop::isDemo(storeId)) {
    const std::string normalized = normalizePhone(storeId);
    // Demo ids of the daily length and isolated ones go on to be decoded like other shops. The
    // remaining demo ids get the fixed demo settings, and their JSON is not even checked for being
    // an object.
    if (normalized.size() != DemoShop::kDailyIdLength && !DemoShop::isIsolated(normalized)) {
      return demoDefaultSettings(storeId);
    }
  }
  // Everything below overwrites this copy field by field, so the caller's base is not modified.
  ShopSettings s = base ? *base : defaultShopProfile(storeId);
  if (!json.is_object()) throw JsonTypeError("profile is not an object");
  using namespace tamberlo::json;
  // Unlike the plain texts below, a blank shop name is passed over and the base's name stays;
  // other names are stored trimmed.
  if (auto name = optString(json, "shopName"); name && !isBlank(*name)) s.shopName = trimWhitespace(*name);
  take(optString(json, "address"), s.address);
  take(optString(json, "phone"), s.phone);
  take(optString(json, "taxId"), s.taxId);
  take(optString(json, "branchName"), s.branchName);
  take(optString(json, "taxCompanyName"), s.taxCompanyName);
  take(optBool(json, "vatEnabled"), s.vatEnabled);
  take(optDouble(json, "vatRate"), s.vatRate);
  take(optBool(json, "pricesIncludeVat"), s.pricesIncludeVat);
  take(optBool(json, "printTaxOnSlip"), s.printTaxOnSlip);
  take(optBool(json, "printLogoOnSlip"), s.printLogoOnSlip);
  take(optBool(json, "printPromptPayOnSlip"), s.printPromptPayOnSlip);
  take(optString(json, "promptPayId"), s.promptPayId);
  take(optString(json, "promptPayName"), s.promptPayName);
  take(optString(json, "receiptHeader"), s.receiptHeader);
  take(optString(json, "receiptFooter"), s.receiptFooter);
  take(optDouble(json, "approxCostPercent"), s.approxCostPercent);
  take(optDouble(json, "pointsPerBaht"), s.pointsPerBaht);
  // Anything but an array leaves the base's channels as they are, whereas an array replaces the
  // whole list instead of merging into it.
  if (const Json* channels = find(json, "paymentChannels"); channels && channels->is_array()) {
    s.paymentChannels = readChannels(*channels);
  }
  take(optBool(json, "onlineOrdersEnabled"), s.onlineOrdersEnabled);
  take(optString(json, "lineId"), s.lineId);
  take(optString(json, "liffId"), s.liffId);
  take(optString(json, kTokenKey), s.lineChannelAccessToken);
  take(optString(json, "tillShiftIconId"), s.tillShiftIconId);
  take(optString(json, "tillServicesIconId"), s.tillServicesIconId);
  if (auto lat = optDouble(json, "shopLat")) s.shopLat = lat;
  if (auto lng = optDouble(json, "shopLng")) s.shopLng = lng;
  if (const Json* fees = find(json, "serviceFees"); fees && fees->is_object()) {
    s.serviceFees = ShopServiceFees::fromJson(*fees);
  }
  // A missing key keeps the base's logo, null or an empty text removes it, and a filled text
  // replaces it. Other types throw, so a malformed record does not pass for a removed logo.
  if (auto logo = json.find(kLogoKey); logo != json.end()) {
    if (!logo->is_null() && !logo->is_string()) throw JsonTypeError(std::string(kLogoKey) + " is not a text");
    s.logoBytes = decodedText(*logo);
  }
  if (auto pictures = readPictures(json)) s.customerDisplayImages = std::move(*pictures);
  // The caller's id is set last and the one in the JSON is never read, so a record cannot move the
  // settings to another shop.
  s.storeId = storeId;
  // The lock minutes are encoded but not read back: neither the JSON nor the base carries its
  // value through a decode.
  s.sessionLockMinutes = 0;
  // Applied to the finished settings, so it sees the decoded values and the final store id.
  return protectDemoProfile(s);
}

}  // namespace tamberlo

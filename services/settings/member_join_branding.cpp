/*
 * Reads a shop's public name and logo from the document database over REST, and builds the small
 * public document that such a read looks for first. load normalises the shop id, picks a client
 * and hands over to loadBranding, which asks for the projection and turns to the full profile only
 * when no projection could be had. projectionFromCanonical does no network work: it checks a plain
 * JSON profile document, whereas the reading helpers unpack the typed REST form with its
 * "stringValue" and "mapValue" wrappers.
 */
#include "services/settings/member_join_branding.hpp"

#include <chrono>

#include "core/error_text.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/codec/base64.hpp"
#include "platform/codec/percent_encoding.hpp"
#include "platform/codec/utf8.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;

// Absent counts as naming the shop; anything but a text of the shop does not.
bool namesShop(const ordered_json& object, const std::string& shop) {
  auto found = object.find("storeId");
  if (found == object.end()) return true;
  // The stored id gets the same normalisation as the shop's before the two are compared. An
  // explicit null is present but not a text, so it does not name the shop.
  return found->is_string() && normalizePhone(found->get<std::string>()) == shop;
}

// Counts decoded characters, not bytes: a Thai letter takes three bytes in UTF-8 but counts once,
// so a name of 200 Thai letters (600 bytes) still fits a limit of 200.
std::size_t characters(const std::string& text) { return decodeUtf8(text).size(); }

// Applies to each read separately. A projection read that times out is followed by the profile
// read, so a load can wait about 4000 + 4000 = 8000 ms.
constexpr std::chrono::milliseconds kBrandingReadLimit{4000};

// A text field of a REST document's "fields": its "stringValue", else empty.
std::string brandingRestText(const ordered_json& fields, const char* name) {
  const auto field = fields.find(name);
  if (field == fields.end() || !field->is_object()) return {};
  const auto value = field->find("stringValue");
  return value != field->end() && value->is_string() ? value->get<std::string>() : std::string();
}

// The "fields" of a map field, else an empty object.
ordered_json brandingRestMap(const ordered_json& fields, const char* name) {
  const auto field = fields.find(name);
  if (field == fields.end() || !field->is_object()) return ordered_json::object();
  const auto map = field->find("mapValue");
  if (map == field->end() || !map->is_object()) return ordered_json::object();
  const auto inner = map->find("fields");
  return inner != map->end() && inner->is_object() ? *inner : ordered_json::object();
}

std::optional<Bytes> brandingLogo(const std::string& base64) {
  if (base64.empty()) return std::nullopt;
  return base64Decode(base64);
}

// The document's "fields" (empty when it has none), or none for 404.
Future<std::optional<ordered_json>> readBrandingDocument(HttpClient& client, const MemberJoinBrandingReads& reads,
                                                         std::string collection, std::string shop,
                                                         std::vector<std::string> fieldPaths) {
  std::string url = "https://" + reads.restHost + "/v1/projects/" + percentEncodeComponent(reads.projectId) +
                    "/databases/(default)/documents/" + collection + "/" + percentEncodeComponent(shop);
  for (size_t i = 0; i < fieldPaths.size(); ++i) {
    // Repeats the parameter for each field, as in
    // ?mask.fieldPaths=storeId&mask.fieldPaths=shopName, so the answer leaves out the rest of the
    // document.
    url += (i == 0 ? "?" : "&") + std::string("mask.fieldPaths=") + percentEncodeComponent(fieldPaths[i]);
  }
  Future<HttpResponse> sent = client.send({.method = "GET", .url = url, .timeout = kBrandingReadLimit});
  const HttpResponse response = co_await withTimeout(reads.scheduler, sent, kBrandingReadLimit, "member branding");
  if (response.status == 404) co_return std::nullopt;
  if (response.status != 200) {
    throw std::runtime_error("Shop branding unavailable (" + std::to_string(response.status) + ")");
  }
  const ordered_json body = ordered_json::parse(response.body);
  if (!body.is_object()) throw std::runtime_error("Shop branding unreadable");
  const auto fields = body.find("fields");
  // A document that exists without fields gives an empty object, not nullopt; loadBranding
  // therefore treats it as found.
  co_return fields != body.end() && fields->is_object() ? *fields : ordered_json::object();
}

std::optional<MemberJoinBranding> brandingFromProjection(const ordered_json& fields, const std::string& shop) {
  const std::string name = trimWhitespace(brandingRestText(fields, "shopName"));
  // A missing storeId reads as an empty text and fails this comparison, because load has already
  // turned away an empty shop. The length is measured after trimming.
  if (brandingRestText(fields, "storeId") != shop || name.empty() ||
      characters(name) > MemberJoinBranding::kMaxNameLength) {
    return std::nullopt;
  }
  return MemberJoinBranding{name, brandingLogo(brandingRestText(fields, "memberLogoBase64"))};
}

std::optional<MemberJoinBranding> brandingFromProfile(const ordered_json& fields) {
  const ordered_json profile = brandingRestMap(fields, "profile");
  std::string name = trimWhitespace(brandingRestText(profile, "shopName"));
  // The name inside "profile" wins, and the top-level one is used only when that is blank. The
  // logo has no such second place.
  if (name.empty()) name = trimWhitespace(brandingRestText(fields, "shopName"));
  if (name.empty()) return std::nullopt;
  return MemberJoinBranding{name, brandingLogo(brandingRestText(profile, "memberLogoBase64"))};
}

Future<std::optional<MemberJoinBranding>> loadBranding(HttpClient& client, const MemberJoinBrandingReads& reads,
                                                       std::string shop) {
  std::optional<ordered_json> projection;
  try {
    projection = co_await readBrandingDocument(client, reads, "shopMemberBranding", shop,
                                               {"storeId", "shopName", "memberLogoBase64", "updatedAt"});
  } catch (...) {
    // An unreadable projection counts as none: the profile may still name the shop.
  }
  // A projection that was found settles the answer even when brandingFromProjection refuses it;
  // the profile is not asked in that case.
  if (projection) co_return brandingFromProjection(*projection, shop);
  std::optional<ordered_json> profile;
  try {
    profile = co_await readBrandingDocument(client, reads, "shopProfiles", shop,
                                            {"profile.shopName", "profile.memberLogoBase64", "shopName"});
  } catch (...) {
    reads.logger.debug("member branding load failed: " + errorText(std::current_exception()));
    co_return std::nullopt;
  }
  // A 404 for the profile ends quietly, unlike the failures caught above, which are logged.
  if (!profile) co_return std::nullopt;
  co_return brandingFromProfile(*profile);
}

}  // namespace

Future<std::optional<MemberJoinBranding>> MemberJoinBranding::load(std::string storeId, MemberJoinBrandingReads reads) {
  const std::string shop = normalizePhone(storeId);
  if (shop.empty()) co_return std::nullopt;
  // A client of its own lives only for this load, whatever way it ends.
  std::unique_ptr<HttpClient> own;
  HttpClient* client = reads.client;
  if (client == nullptr) {
    // newClient has to be set whenever client is null, since calling an empty std::function
    // throws.
    own = reads.newClient();
    client = own.get();
  }
  // loadBranding holds references to the client and to reads, so it is awaited here, where this
  // coroutine's frame keeps both alive until it finishes.
  const std::optional<MemberJoinBranding> branding = co_await loadBranding(*client, reads, shop);
  co_return branding;
}

std::optional<ordered_json> MemberJoinBranding::projectionFromCanonical(std::string_view storeId,
                                                                        const ordered_json& document) {
  try {
    const std::string shop = normalizePhone(storeId);
    if (shop.empty() || !document.is_object() || !namesShop(document, shop)) return std::nullopt;
    // Points at the document itself for the flat form and moves to the nested object when
    // "profile" holds one. A null "profile" counts as absent, while one of another type refuses
    // the document.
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
    // The name is checked and stored untrimmed, so surrounding spaces count towards the limit;
    // brandingFromProjection trims it when reading.
    if (isBlank(shopName) || characters(shopName) > kMaxNameLength) return std::nullopt;
    std::string logoText;
    if (logo != profile->end()) {
      // A missing logo becomes an empty text, but one that is present and not a text, null
      // included, refuses the whole projection.
      if (!logo->is_string()) return std::nullopt;
      logoText = logo->get<std::string>();
    }
    // The limit applies to the Base64 text: 200000 characters carry at most 150000 bytes of
    // picture.
    if (characters(logoText) > kMaxLogoLength) return std::nullopt;
    // Taken from the top level of the document even when the name and logo came from the nested
    // profile.
    if (updatedAt == document.end() || !updatedAt->is_string()) return std::nullopt;
    const std::string updated = updatedAt->get<std::string>();
    if (updated.empty() || characters(updated) > kMaxUpdatedAtLength) return std::nullopt;
    // Writes the normalised id, because brandingFromProjection compares storeId exactly and does
    // not normalise what it reads.
    return ordered_json{
        {"storeId", shop}, {"shopName", shopName}, {"memberLogoBase64", logoText}, {"updatedAt", updated}};
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace tamberlo

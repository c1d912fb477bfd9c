/*
 * Turns a shop account into JSON and back, and makes changed copies of it. Reading replaces
 * unusable parts with defaults where it can, while writing puts out the fields under the same key
 * names, so a stored account can be read again. A new field has to be added to fromJson() and
 * toJson() together, and to copyWith() if it may be patched; left out of one, it is lost on a
 * restart or its patch is ignored.
 */
#include "services/auth/shop_auth_account.hpp"

#include "domain/models/common/json_read.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// These four read as true only for the JSON value true.
bool onlyTrue(const Json& o, const char* key) {
  const auto it = o.find(key);
  // The type is tested before get<bool>(), which would throw on another type. The text "true" and
  // the number 1 therefore both read as false.
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

std::string branchOf(const Json& o) {
  const std::string branch = trimWhitespace(json::readString(o, "branchName"));
  // A missing or blank name becomes the head office, so an account read from JSON has a branch
  // name: "  " gives kHeadOffice, " A " gives "A".
  return branch.empty() ? ShopAuthAccount::kHeadOffice : branch;
}

// Keeps the usable staff in their stored order. A roster that is missing or not an array gives an
// empty list, and a bad element costs only itself: of an object with an id, a number and an object
// with an empty id, the first alone remains.
std::vector<ShopStaff> rosterOf(const Json& o, const Clock& clock) {
  std::vector<ShopStaff> roster;
  const auto it = o.find("staffRoster");
  if (it == o.end() || !it->is_array()) return roster;
  for (const Json& element : *it) {
    if (!element.is_object()) continue;
    ShopStaff staff = ShopStaff::fromJson(element, clock);
    if (!staff.id.empty()) roster.push_back(std::move(staff));
  }
  return roster;
}

template <class T>
void take(T& field, const std::optional<T>& value) {
  // No value means "leave as it is", while an empty text is a value and clears the field. With "A"
  // stored, nothing keeps "A" and "" makes it empty.
  if (value) field = *value;
}

}  // namespace

ShopAuthAccount ShopAuthAccount::fromJson(const Json& o, const Clock& clock) {
  ShopAuthAccount a;
  a.storeId = json::readString(o, "storeId");
  a.phone = json::readString(o, "phone");
  a.passwordHash = json::readString(o, "passwordHash");
  a.shopName = json::readString(o, "shopName");
  a.ownerName = json::readString(o, "ownerName");
  a.email = json::readString(o, "email");
  a.googleEmail = json::readString(o, "googleEmail");
  a.appleEmail = json::readString(o, "appleEmail");
  a.googleLoginUnlinked = onlyTrue(o, "googleLoginUnlinked");
  a.appleLoginUnlinked = onlyTrue(o, "appleLoginUnlinked");
  a.googleRecoveryUid = json::readString(o, "googleRecoveryUid");
  a.cloudPasswordEnabled = onlyTrue(o, "cloudPasswordEnabled");
  a.cloudPasswordTotpEnabled = onlyTrue(o, "cloudPasswordTotpEnabled");
  a.cloudPasswordPrincipalUid = json::readString(o, "cloudPasswordPrincipalUid");
  a.cloudPasswordCredentialVersion = json::readString(o, "cloudPasswordCredentialVersion");
  a.totpSecret = json::readString(o, "totpSecret");
  a.totpEnabled = json::readBool(o, "totpEnabled");
  a.address = json::readString(o, "address");
  a.shopPhone = json::readString(o, "shopPhone");
  a.taxId = json::readString(o, "taxId");
  a.taxCompanyName = json::readString(o, "taxCompanyName");
  a.branchName = branchOf(o);
  a.vatEnabled = json::readBool(o, "vatEnabled");
  a.vatRate = json::readDouble(o, "vatRate", 0.07);
  // This and the next two settings pass true as their fallback, unlike vatEnabled and
  // printPromptPayOnSlip, which pass none.
  a.pricesIncludeVat = json::readBool(o, "pricesIncludeVat", true);
  a.printTaxOnSlip = json::readBool(o, "printTaxOnSlip", true);
  a.printLogoOnSlip = json::readBool(o, "printLogoOnSlip", true);
  a.printPromptPayOnSlip = json::readBool(o, "printPromptPayOnSlip");
  a.promptPayId = json::readString(o, "promptPayId");
  a.promptPayName = json::readString(o, "promptPayName");
  a.staffRoster = rosterOf(o, clock);
  // Without a usable date the account takes the current time, so the value differs from load to
  // load until the account is saved.
  a.createdAt = json::optDateTolerant(o, "createdAt").value_or(clock.now());
  return a;
}

// The ordered JSON type keeps keys in the order they are assigned, so moving a line here changes
// the stored text, though not what fromJson() reads from it.
Json ShopAuthAccount::toJson() const {
  Json roster = Json::array();
  for (const ShopStaff& staff : staffRoster) roster.push_back(staff.toJson());
  Json out;
  out["storeId"] = storeId;
  out["phone"] = phone;
  out["passwordHash"] = passwordHash;
  out["shopName"] = shopName;
  out["ownerName"] = ownerName;
  out["email"] = email;
  out["googleEmail"] = googleEmail;
  out["appleEmail"] = appleEmail;
  out["googleLoginUnlinked"] = googleLoginUnlinked;
  out["appleLoginUnlinked"] = appleLoginUnlinked;
  out["googleRecoveryUid"] = googleRecoveryUid;
  out["cloudPasswordEnabled"] = cloudPasswordEnabled;
  out["cloudPasswordTotpEnabled"] = cloudPasswordTotpEnabled;
  out["cloudPasswordPrincipalUid"] = cloudPasswordPrincipalUid;
  out["cloudPasswordCredentialVersion"] = cloudPasswordCredentialVersion;
  out["totpSecret"] = totpSecret;
  out["totpEnabled"] = totpEnabled;
  out["address"] = address;
  out["shopPhone"] = shopPhone;
  out["taxId"] = taxId;
  out["taxCompanyName"] = taxCompanyName;
  out["branchName"] = branchName;
  out["vatEnabled"] = vatEnabled;
  out["vatRate"] = json::number(vatRate);
  out["pricesIncludeVat"] = pricesIncludeVat;
  out["printTaxOnSlip"] = printTaxOnSlip;
  out["printLogoOnSlip"] = printLogoOnSlip;
  out["printPromptPayOnSlip"] = printPromptPayOnSlip;
  out["promptPayId"] = promptPayId;
  out["promptPayName"] = promptPayName;
  // The array is moved, not copied, so roster must not be used after this.
  out["staffRoster"] = std::move(roster);
  out["createdAt"] = createdAt.toIso8601String();
  return out;
}

// Works on a copy and leaves this account unchanged. storeId, phone, ownerName, email and
// createdAt are not patched here, so the copy keeps them. The roster is replaced as a whole, not
// merged: a patch with one staff member drops the others.
ShopAuthAccount ShopAuthAccount::copyWith(const Patch& p) const {
  ShopAuthAccount next = *this;
  take(next.address, p.address);
  take(next.appleEmail, p.appleEmail);
  take(next.appleLoginUnlinked, p.appleLoginUnlinked);
  take(next.branchName, p.branchName);
  take(next.cloudPasswordCredentialVersion, p.cloudPasswordCredentialVersion);
  take(next.cloudPasswordEnabled, p.cloudPasswordEnabled);
  take(next.cloudPasswordPrincipalUid, p.cloudPasswordPrincipalUid);
  take(next.cloudPasswordTotpEnabled, p.cloudPasswordTotpEnabled);
  take(next.googleEmail, p.googleEmail);
  take(next.googleLoginUnlinked, p.googleLoginUnlinked);
  take(next.googleRecoveryUid, p.googleRecoveryUid);
  take(next.passwordHash, p.passwordHash);
  take(next.pricesIncludeVat, p.pricesIncludeVat);
  take(next.printLogoOnSlip, p.printLogoOnSlip);
  take(next.printPromptPayOnSlip, p.printPromptPayOnSlip);
  take(next.printTaxOnSlip, p.printTaxOnSlip);
  take(next.promptPayId, p.promptPayId);
  take(next.promptPayName, p.promptPayName);
  take(next.shopName, p.shopName);
  take(next.shopPhone, p.shopPhone);
  take(next.staffRoster, p.staffRoster);
  take(next.taxCompanyName, p.taxCompanyName);
  take(next.taxId, p.taxId);
  take(next.totpEnabled, p.totpEnabled);
  take(next.totpSecret, p.totpSecret);
  take(next.vatEnabled, p.vatEnabled);
  take(next.vatRate, p.vatRate);
  return next;
}

bool ShopAuthAccount::hasShopIdentity() const {
  // One filled field is enough: a tax id alone gives true, and four blank fields give false. The
  // branch name is no evidence of identity, since fromJson() fills it in even when none was
  // stored.
  return !isBlank(address) || !isBlank(shopPhone) || !isBlank(taxId) || !isBlank(taxCompanyName);
}

}  // namespace tamberlo

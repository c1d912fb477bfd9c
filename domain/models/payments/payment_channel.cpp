/*
 * Converts a shop's payment channels to and from JSON, supplies the built-in list and repairs
 * stored lists. ensureBuiltins appends missing required channels and then hands the result to
 * migrateLegacyEdcChannels, which folds two old terminals into one. ownerSettingsUnchanged repairs
 * both of its lists that way before it compares them. Several rules recognise a channel by its
 * name as well as its id, so renaming a channel can change which rules apply to it.
 */
#include "domain/models/payments/payment_channel.hpp"

#include <algorithm>
#include <map>

#include "domain/models/common/record_hash.hpp"
#include "domain/models/common/record_json.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using Channels = std::vector<PaymentChannel>;

constexpr std::pair<PaymentChannelKind, const char*> kChannelKindNames[] = {
    {PaymentChannelKind::cash, "cash"},
    {PaymentChannelKind::promptPay, "promptPay"},
    {PaymentChannelKind::edc, "edc"},
    {PaymentChannelKind::custom, "custom"},
};

// Every shop keeps these; the other built-ins may be deleted.
constexpr const char* kRequiredIds[] = {"cash", "promptpay", "transfer", "truemoney", "linepay"};
// migrateLegacy dereferences the built-in found under this id without a check, so builtins() must
// keep an entry for it.
constexpr const char* kBeamBoltId = "edc_beam_bolt";
constexpr const char* kBeamBoltName = "Beam Bolt+";

// A name lower-cased with its blanks removed, as the merchant boxes are
// recognised by whatever the owner typed.
std::string squashedName(const std::string& name) {
  std::string out;
  for (char c : asciiLowerCase(name)) {
    // Only the space character is dropped: "LINE Pay" becomes "linepay", while a tab would stay
    // and prevent a match.
    if (c != ' ') out.push_back(c);
  }
  return out;
}

bool isLegacyEdc(const PaymentChannel& c) { return c.id == "edc_beam" || c.id == "edc_bolt"; }

template <class Pred>
bool anyOf(const Channels& channels, Pred pred) {
  return std::any_of(channels.begin(), channels.end(), pred);
}

bool hasId(const Channels& channels, std::string_view id) {
  return anyOf(channels, [&](const PaymentChannel& c) { return c.id == id; });
}

// A required id counts as present when a channel holds it, or, for the two
// merchant boxes, when some channel already is such a box.
bool requiredPresent(const Channels& channels, std::string_view id) {
  if (hasId(channels, id)) return true;
  if (id == "truemoney") return anyOf(channels, [](const PaymentChannel& c) { return c.isTrueMoneyBox(); });
  if (id == "linepay") return anyOf(channels, [](const PaymentChannel& c) { return c.isLinePayBox(); });
  return false;
}

// Gives an index rather than an iterator, so that positions in two different lists can be
// compared; -1 means the id is absent.
std::ptrdiff_t firstIndexOf(const Channels& channels, const std::string& id) {
  auto it = std::find_if(channels.begin(), channels.end(), [&](const PaymentChannel& c) { return c.id == id; });
  return it == channels.end() ? -1 : it - channels.begin();
}

// Owner-managed channels by id, a later one replacing an earlier one; ids
// kept in the order they were first seen.
struct OwnerManagedMap {
  std::vector<std::string> order;
  std::map<std::string, PaymentChannel> byId;
};

OwnerManagedMap ownerManaged(const Channels& channels) {
  OwnerManagedMap out;
  for (const auto& c : channels) {
    if (!c.isOwnerManaged()) continue;
    if (out.byId.find(c.id) == out.byId.end()) out.order.push_back(c.id);
    out.byId.insert_or_assign(c.id, c);
  }
  return out;
}

// The merged channel is enabled when the current one or any legacy terminal is, so "edc_beam" off
// and "edc_bolt" on give an enabled result. Its icon, kind and payload come from current, or from
// the built-in when there is none.
Channels migrateLegacy(const Channels& channels, const std::optional<PaymentChannel>& current) {
  bool enabled = current && current->enabled;
  for (const auto& c : channels) {
    if (isLegacyEdc(c)) enabled = enabled || c.enabled;
  }
  PaymentChannel merged = current ? *current : *PaymentChannel::builtinById(kBeamBoltId);
  merged.name = kBeamBoltName;
  merged.enabled = enabled;

  // The current entry is removed along with the legacy ones, so one merged channel remains even if
  // the list held duplicates.
  Channels out;
  for (const auto& c : channels) {
    if (!isLegacyEdc(c) && c.id != kBeamBoltId) out.push_back(c);
  }
  // Searched in out, not in channels, because the removals may have shifted positions. With
  // "edc_krungthai" at index 3 of out the merged channel lands at 4; without it, at the end.
  auto krungthai = firstIndexOf(out, "edc_krungthai");
  if (krungthai < 0) {
    out.push_back(merged);
  } else {
    out.insert(out.begin() + krungthai + 1, merged);
  }
  return out;
}

}  // namespace

const char* toName(PaymentChannelKind kind) { return json::enumName(kind, kChannelKindNames); }

PaymentChannel PaymentChannel::fromJson(const Json& j) {
  PaymentChannel c;
  // The id is trimmed before the built-in lookup, so surrounding blanks do not cost a built-in its
  // defaults.
  c.id = trimWhitespace(json::textForm(json::find(j, "id")));
  const auto builtin = builtinById(c.id);
  // A built-in id supplies its own name when none is read; another id is named after itself. The
  // name must be set before the merchant test further down, which looks at both id and name.
  c.name = json::optString(j, "name").value_or(builtin ? builtin->name : c.id);
  c.iconKey = json::optString(j, "iconKey").value_or(builtin ? builtin->iconKey : "cash");
  // For a built-in id the stored kind is ignored; the JSON value counts only for other ids.
  c.kind = builtin ? builtin->kind : json::enumLoose(j, "kind", kChannelKindNames, PaymentChannelKind::custom);
  c.enabled = json::optBool(j, "enabled").value_or(builtin ? builtin->enabled : true);
  // Only the merchant boxes carry a payload; whatever another map holds is dropped.
  if (c.isOwnerManagedMerchant()) c.qrPayload = json::readString(j, "qrPayload");
  return c;
}

Json PaymentChannel::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  out["name"] = name;
  out["iconKey"] = iconKey;
  out["kind"] = toName(kind);
  out["enabled"] = enabled;
  // The same test guards reading and writing, so a box known only by its name loses its payload on
  // saving once it is renamed.
  if (isOwnerManagedMerchant()) out["qrPayload"] = qrPayload;
  return out;
}

// The values are matched to fields by position, as in builtins(). Swapping two string fields in
// the struct would still compile but put the name where the icon key belongs.
PaymentChannel PaymentChannel::copyWith(const Patch& p) const {
  return PaymentChannel{id,
                        p.name.value_or(name),
                        p.iconKey.value_or(iconKey),
                        p.kind.value_or(kind),
                        p.enabled.value_or(enabled),
                        p.qrPayload.value_or(qrPayload)};
}

const std::vector<PaymentChannel>& PaymentChannel::builtins() {
  using K = PaymentChannelKind;
  // Built on first use and shared by reference afterwards. Each id in kRequiredIds needs an entry
  // here, since ensureBuiltins dereferences the lookup without a check.
  static const Channels list = {
      {"cash", "เงินสด", "cash", K::cash, true, ""},
      {"promptpay", "พร้อมเพย์", "qr", K::promptPay, true, ""},
      {"transfer", "เงินโอน", "bank", K::custom, true, ""},
      {"card", "บัตรเครดิต", "card", K::custom, true, ""},
      {"edc_scb", "SCB EDC", "card", K::edc, false, ""},
      {"edc_kbank", "KBank EDC", "card", K::edc, false, ""},
      {"edc_krungthai", "กรุงไทย EDC", "card", K::edc, false, ""},
      {kBeamBoltId, kBeamBoltName, "contactless", K::edc, false, ""},
      {"truemoney", "TrueMoney", "wallet", K::custom, true, ""},
      {"linepay", "LINE Pay", "qr", K::custom, false, ""},
      {"paotang", "เป๋าตัง", "phone", K::custom, true, ""},
      {"welfare", "บัตรสวัสดิการ", "contactless", K::custom, true, ""},
      {"thaihelp", "ไทยช่วยไทย", "heart", K::custom, true, ""},
      {"member_credit", "เงินเซนต์", "wallet", K::custom, true, ""},
  };
  return list;
}

std::optional<PaymentChannel> PaymentChannel::builtinById(std::string_view id) {
  for (const auto& c : builtins()) {
    if (c.id == id) return c;
  }
  return std::nullopt;
}

// The name counts as well as the id, so a channel the owner added as "True Money" is treated as
// this box.
bool PaymentChannel::isTrueMoneyBox() const { return id == "truemoney" || squashedName(name) == "truemoney"; }
bool PaymentChannel::isLinePayBox() const { return id == "linepay" || squashedName(name) == "linepay"; }
// Here the name is only trimmed, so a blank inside it prevents the match, unlike for the two boxes
// above.
bool PaymentChannel::isPaotang() const { return id == "paotang" || trimWhitespace(name) == "เป๋าตัง"; }
bool PaymentChannel::isOwnerManagedMerchant() const { return isTrueMoneyBox() || isLinePayBox() || isPaotang(); }
bool PaymentChannel::isOwnerManaged() const {
  return isOwnerManagedMerchant() || id == "promptpay" || kind == PaymentChannelKind::promptPay;
}

// Narrower than builtins(): the ids "card", "edc_scb" and "paotang" are in that list but do not
// pass this test by themselves.
bool PaymentChannel::isBuiltin() const {
  const bool required = std::any_of(std::begin(kRequiredIds), std::end(kRequiredIds),
                                    [&](const char* required) { return id == required; });
  return required || isTrueMoneyBox() || isLinePayBox();
}

// Paotang depends on an uploaded QR only while it has no payload text; "transfer" does so whatever
// its payload.
bool PaymentChannel::usesUploadedQr() const { return id == "transfer" || (isPaotang() && qrPayload.empty()); }

std::vector<PaymentChannel> PaymentChannel::ensureBuiltins(const Channels& channels) {
  Channels result = channels;
  // Missing channels are appended in the order of kRequiredIds, so an empty list becomes cash,
  // promptpay, transfer, truemoney, linepay.
  for (const char* id : kRequiredIds) {
    if (!requiredPresent(channels, id)) result.push_back(*builtinById(id));
  }
  return migrateLegacyEdcChannels(result);
}

std::vector<PaymentChannel> PaymentChannel::migrateLegacyEdcChannels(const Channels& channels) {
  const auto currentAt = firstIndexOf(channels, kBeamBoltId);
  const std::optional<PaymentChannel> current =
      currentAt < 0 ? std::nullopt : std::optional<PaymentChannel>(channels[currentAt]);
  // One legacy entry is enough for the full merge. Without any, just the name of an existing
  // "edc_beam_bolt" is brought into line, and its position and enabled flag stay as they are.
  if (anyOf(channels, isLegacyEdc)) return migrateLegacy(channels, current);
  if (!current || current->name == kBeamBoltName) return channels;
  Channels out = channels;
  for (auto& c : out) {
    if (c.id == kBeamBoltId) c.name = kBeamBoltName;
  }
  return out;
}

// Looks at missing required channels only: a complete list that still holds legacy terminals gives
// false, although ensureBuiltins would change it.
bool PaymentChannel::needsBuiltinRestore(const Channels& channels) {
  return std::any_of(std::begin(kRequiredIds), std::end(kRequiredIds),
                     [&](const char* id) { return !requiredPresent(channels, id); });
}

bool PaymentChannel::ownerSettingsUnchanged(const Channels& before, const Channels& after) {
  // Repairing both lists first means a required channel missing from one is compared by its
  // built-in values and by the position the repair gives it.
  const Channels a = ensureBuiltins(before);
  const Channels b = ensureBuiltins(after);
  const OwnerManagedMap left = ownerManaged(a);
  const OwnerManagedMap right = ownerManaged(b);
  // With equal sizes, finding each left id on the right also proves that the right side has no
  // extra ones.
  if (left.byId.size() != right.byId.size()) return false;
  for (const auto& id : left.order) {
    const PaymentChannel& channel = left.byId.at(id);
    auto other = right.byId.find(id);
    if (other == right.byId.end() || !(other->second == channel)) return false;
    // Positions are absolute: going from cash, truemoney to truemoney, cash moves the box from 1
    // to 0 and counts as a change. A PromptPay channel may move as long as the merchant boxes keep
    // their indexes.
    if (channel.isOwnerManagedMerchant() && firstIndexOf(a, id) != firstIndexOf(b, id)) return false;
  }
  return true;
}

// Covers the same six fields as the defaulted operator==. A new field joins the comparison by
// itself but must be added here by hand.
std::size_t PaymentChannel::hash() const { return hashOf(id, name, iconKey, kind, enabled, qrPayload); }

}  // namespace tamberlo

/*
 * Maps the sound settings to and from JSON, copies them with changes and hashes them. Code that
 * treats the events alike walks kPosSoundEvents and reaches the matching member through a table of
 * member pointers; copyWith instead names each field. A new event therefore needs its enum value,
 * its entry in the event list and in both tables, its member, its patch field and its line in
 * copyWith.
 */
#include "domain/models/sounds/shop_sound_settings.hpp"

#include <algorithm>

#include "domain/models/common/record_hash.hpp"
#include "domain/models/common/record_json.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using EventField = EventSoundConfig ShopSoundSettings::*;

// The field of each event, in event order.
constexpr EventField kEventFields[] = {
    &ShopSoundSettings::qtyUp,      &ShopSoundSettings::qtyDown,    &ShopSoundSettings::removeLine,
    &ShopSoundSettings::clearCart,  &ShopSoundSettings::forgotSave, &ShopSoundSettings::saveOk,
    &ShopSoundSettings::paymentOk,  &ShopSoundSettings::scanMiss,   &ShopSoundSettings::holdBill,
    &ShopSoundSettings::changeDue,  &ShopSoundSettings::exactPay,   &ShopSoundSettings::recallBill,
    &ShopSoundSettings::openDrawer, &ShopSoundSettings::voidSale,   &ShopSoundSettings::memberPick,
};

// The enum value is the index, so kEventFields must stay in enum order; two swapped entries would
// make one event read and write the other's sound.
EventField fieldOf(PosSoundEvent event) { return kEventFields[static_cast<int>(event)]; }

// Lets a missing key take the same path as a null, which EventSoundConfig::fromJson turns into the
// default. The static null outlives the call, so returning a reference to it is valid.
const Json& valueOrNull(const Json& o, const char* key) {
  static const Json null;
  const Json* v = json::find(o, key);
  return v ? *v : null;
}

}  // namespace

ShopSoundSettings ShopSoundSettings::fromJson(const Json& j) {
  ShopSoundSettings s;
  // A stored 1.5 becomes 1.0 and -0.2 becomes 0.0.
  s.volume = std::clamp(json::readDouble(j, "volume", 1.0), 0.0, 1.0);
  s.enabled = json::readBool(j, "enabled", true);
  for (PosSoundEvent event : kPosSoundEvents) {
    // Settings saved before an event existed have no key for it, so that event starts enabled with
    // its default clip.
    s.*fieldOf(event) = EventSoundConfig::fromJson(valueOrNull(j, toName(event)), defaultClipId(event));
  }
  s.speakAmountDue = json::readBool(j, "speakAmountDue", true);
  s.speakThankYou = json::readBool(j, "speakThankYou", true);
  s.speakChange = json::readBool(j, "speakChange", true);
  s.speakExactPayment = json::readBool(j, "speakExactPayment", true);
  return s;
}

Json ShopSoundSettings::toJson() const {
  Json out = Json::object();
  out["enabled"] = enabled;
  json::putFinite(out, "volume", volume);
  // Each event is a top-level key beside the switches, under the same name fromJson looks up.
  for (PosSoundEvent event : kPosSoundEvents) out[toName(event)] = eventConfig(event).toJson();
  out["speakAmountDue"] = speakAmountDue;
  out["speakThankYou"] = speakThankYou;
  out["speakChange"] = speakChange;
  out["speakExactPayment"] = speakExactPayment;
  return out;
}

ShopSoundSettings ShopSoundSettings::copyWith(const Patch& p) const {
  // Starts from the defaults, not from *this, so a field without a line below would silently go
  // back to its default in each copy.
  ShopSoundSettings s;
  s.enabled = p.enabled.value_or(enabled);
  s.volume = p.volume.value_or(volume);
  s.qtyUp = p.qtyUp.value_or(qtyUp);
  s.qtyDown = p.qtyDown.value_or(qtyDown);
  s.removeLine = p.removeLine.value_or(removeLine);
  s.clearCart = p.clearCart.value_or(clearCart);
  s.forgotSave = p.forgotSave.value_or(forgotSave);
  s.saveOk = p.saveOk.value_or(saveOk);
  s.paymentOk = p.paymentOk.value_or(paymentOk);
  s.scanMiss = p.scanMiss.value_or(scanMiss);
  s.holdBill = p.holdBill.value_or(holdBill);
  s.changeDue = p.changeDue.value_or(changeDue);
  s.exactPay = p.exactPay.value_or(exactPay);
  s.recallBill = p.recallBill.value_or(recallBill);
  s.openDrawer = p.openDrawer.value_or(openDrawer);
  s.voidSale = p.voidSale.value_or(voidSale);
  s.memberPick = p.memberPick.value_or(memberPick);
  s.speakAmountDue = p.speakAmountDue.value_or(speakAmountDue);
  s.speakThankYou = p.speakThankYou.value_or(speakThankYou);
  s.speakChange = p.speakChange.value_or(speakChange);
  s.speakExactPayment = p.speakExactPayment.value_or(speakExactPayment);
  return s;
}

ShopSoundSettings ShopSoundSettings::withEvent(PosSoundEvent event, const EventSoundConfig& config) const {
  ShopSoundSettings s = *this;
  // Replaces the whole config of the event; its switch and its clip both come from the argument.
  s.*fieldOf(event) = config;
  return s;
}

const EventSoundConfig& ShopSoundSettings::eventConfig(PosSoundEvent event) const { return this->*fieldOf(event); }

std::size_t ShopSoundSettings::hash() const {
  // Starts with the switch and the volume, then folds in the events in list order, then the spoken
  // phrases. Fields that take part in equality may be left out of a hash, but nothing outside
  // equality may be added.
  std::size_t seed = hashOf(enabled, volume);
  for (PosSoundEvent event : kPosSoundEvents) hashCombine(seed, eventConfig(event).hash());
  hashCombine(seed, hashOf(speakAmountDue, speakThankYou, speakChange, speakExactPayment));
  return seed;
}

}  // namespace tamberlo

/*
 * Holds the shop's sound choices as a plain value with one member per till event. Callers that
 * know the event by name use the member; callers that hold a PosSoundEvent go through eventConfig
 * and withEvent, which reach the same members. Changes are made by building a new record with
 * copyWith or withEvent. A default-constructed record already has a usable sound for each event.
 */
#pragma once

#include <cstddef>
#include <optional>

#include <nlohmann/json.hpp>

#include "domain/models/sounds/event_sound_config.hpp"
#include "domain/models/sounds/pos_sound_event.hpp"

namespace tamberlo {

// The shop's sound choices on this device: master switch, volume, one sound
// per event and the spoken phrases after a payment.
struct ShopSoundSettings {
  // A field left out keeps its value. An event's config is replaced as a whole, so to change only
  // its clip, start from the current config and use EventSoundConfig::copyWith.
  struct Patch {
    std::optional<bool> enabled;
    std::optional<double> volume;
    std::optional<EventSoundConfig> qtyUp;
    std::optional<EventSoundConfig> qtyDown;
    std::optional<EventSoundConfig> removeLine;
    std::optional<EventSoundConfig> clearCart;
    std::optional<EventSoundConfig> forgotSave;
    std::optional<EventSoundConfig> saveOk;
    std::optional<EventSoundConfig> paymentOk;
    std::optional<EventSoundConfig> scanMiss;
    std::optional<EventSoundConfig> holdBill;
    std::optional<EventSoundConfig> changeDue;
    std::optional<EventSoundConfig> exactPay;
    std::optional<EventSoundConfig> recallBill;
    std::optional<EventSoundConfig> openDrawer;
    std::optional<EventSoundConfig> voidSale;
    std::optional<EventSoundConfig> memberPick;
    std::optional<bool> speakAmountDue;
    std::optional<bool> speakThankYou;
    std::optional<bool> speakChange;
    std::optional<bool> speakExactPayment;
  };

  // When false no clip plays and nothing is spoken.
  bool enabled = true;
  // 0 to 1.
  double volume = 1.0;
  // Each member must name its own event here, since that picks its clip from the event table:
  // qtyUp starts with "fx1" and qtyDown with "fx2". These starting values match what fromJson
  // gives an event whose key is missing.
  EventSoundConfig qtyUp = EventSoundConfig::defaultFor(PosSoundEvent::qtyUp);
  EventSoundConfig qtyDown = EventSoundConfig::defaultFor(PosSoundEvent::qtyDown);
  EventSoundConfig removeLine = EventSoundConfig::defaultFor(PosSoundEvent::removeLine);
  EventSoundConfig clearCart = EventSoundConfig::defaultFor(PosSoundEvent::clearCart);
  EventSoundConfig forgotSave = EventSoundConfig::defaultFor(PosSoundEvent::forgotSave);
  EventSoundConfig saveOk = EventSoundConfig::defaultFor(PosSoundEvent::saveOk);
  EventSoundConfig paymentOk = EventSoundConfig::defaultFor(PosSoundEvent::paymentOk);
  EventSoundConfig scanMiss = EventSoundConfig::defaultFor(PosSoundEvent::scanMiss);
  EventSoundConfig holdBill = EventSoundConfig::defaultFor(PosSoundEvent::holdBill);
  EventSoundConfig changeDue = EventSoundConfig::defaultFor(PosSoundEvent::changeDue);
  EventSoundConfig exactPay = EventSoundConfig::defaultFor(PosSoundEvent::exactPay);
  EventSoundConfig recallBill = EventSoundConfig::defaultFor(PosSoundEvent::recallBill);
  EventSoundConfig openDrawer = EventSoundConfig::defaultFor(PosSoundEvent::openDrawer);
  EventSoundConfig voidSale = EventSoundConfig::defaultFor(PosSoundEvent::voidSale);
  EventSoundConfig memberPick = EventSoundConfig::defaultFor(PosSoundEvent::memberPick);
  // The spoken phrases are not till events, so the loops over kPosSoundEvents pass them by; a new
  // one has to be added by hand to fromJson, toJson, copyWith and hash.
  bool speakAmountDue = true;
  bool speakThankYou = true;
  bool speakChange = true;
  bool speakExactPayment = true;

  // The volume is clamped to 0..1 here.
  static ShopSoundSettings fromJson(const nlohmann::ordered_json& json);
  // Has one object per event, keyed by the event's name, next to the plain fields.
  nlohmann::ordered_json toJson() const;
  // Values are taken as given; the volume is not clamped.
  ShopSoundSettings copyWith(const Patch& patch) const;
  // Returns a copy with that event's config swapped and leaves this record as it was.
  ShopSoundSettings withEvent(PosSoundEvent event, const EventSoundConfig& config) const;
  // The reference points into this record and lasts only as long as it does, so do not keep one
  // taken from a temporary.
  const EventSoundConfig& eventConfig(PosSoundEvent event) const;

  // Compares each member, the volume as an exact double.
  bool operator==(const ShopSoundSettings&) const = default;
  std::size_t hash() const;
};

}  // namespace tamberlo

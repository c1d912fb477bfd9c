/*
 * Keeps the name and the default clip of each till event in one table and answers both lookups
 * from it by position.
 */
#include "domain/models/sounds/pos_sound_event.hpp"

namespace tamberlo {
namespace {

struct EventInfo {
  PosSoundEvent event;
  const char* name;
  const char* defaultClip;
};

// The rows must follow the order of the enum, because infoOf indexes by the enum's value and does
// not compare the event column. For example changeDue has the value 9 and so takes the tenth row,
// "click".
constexpr EventInfo kEvents[] = {
    {PosSoundEvent::qtyUp, "qtyUp", "fx1"},
    {PosSoundEvent::qtyDown, "qtyDown", "fx2"},
    {PosSoundEvent::removeLine, "removeLine", "fx3"},
    {PosSoundEvent::clearCart, "clearCart", "fx4"},
    {PosSoundEvent::forgotSave, "forgotSave", "fx5"},
    {PosSoundEvent::saveOk, "saveOk", "fx6"},
    {PosSoundEvent::paymentOk, "paymentOk", "fx7"},
    {PosSoundEvent::scanMiss, "scanMiss", "fx8"},
    {PosSoundEvent::holdBill, "holdBill", "fx9"},
    {PosSoundEvent::changeDue, "changeDue", "click"},
    {PosSoundEvent::exactPay, "exactPay", "success2"},
    {PosSoundEvent::recallBill, "recallBill", "recall"},
    {PosSoundEvent::openDrawer, "openDrawer", "drawer"},
    {PosSoundEvent::voidSale, "voidSale", "void1"},
    {PosSoundEvent::memberPick, "memberPick", "member"},
};

// Expects one of the declared events; there is no range check.
const EventInfo& infoOf(PosSoundEvent event) { return kEvents[static_cast<int>(event)]; }

}  // namespace

const char* toName(PosSoundEvent event) { return infoOf(event).name; }
const char* defaultClipId(PosSoundEvent event) { return infoOf(event).defaultClip; }

}  // namespace tamberlo

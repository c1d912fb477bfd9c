/*
 * Saves the staff editor's form: saveStaff reads the session, lets staffSaveRefusal judge the
 * request, runs the cloud PIN step when an owner row gets a new PIN, then creates a row or hands
 * over to updateStaff. The session copied at the start is what later states are compared with,
 * since sign-in and rows can change during a wait. What throws from the cloud step or the store
 * becomes a failed result with its text.
 */
#include "services/staff/staff_save_service.hpp"

#include "core/error_text.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/shop_rules/shop_phone.hpp"
#include "services/staff/cloud_owner_pin_step.hpp"

namespace tamberlo {
namespace {

using Outcome = StaffSaveResult::Outcome;

// Counts bytes, both ends included: "123" fails, "1234" and "123456" pass. A blank PIN is left to
// the caller, as it means no change when editing.
bool pinLengthOk(const std::string& pin) { return pin.size() >= 4 && pin.size() <= 6; }

// The first check of the save that fails, with its text.
std::optional<std::string> staffSaveRefusal(const StaffSaveService::Parts& p, const StaffSaveRequest& r,
                                            const std::optional<StoreSession>& session) {
  // Checked first because the later checks dereference the session.
  if (!session) return "หมดเวลาเข้าสู่ระบบ — เข้าใหม่แล้วลองอีกครั้ง";
  if (session->staffId != r.staffId || normalizePhone(session->storeId) != normalizePhone(r.storeId)) {
    return "ผู้ใช้หรือร้านเปลี่ยนแล้ว กรุณาเปิดหน้าพนักงานใหม่";
  }
  const StaffPermissionSet mine = p.permissions();
  if (!mine.contains(StaffPermission::staff)) return "ไม่มีสิทธิ์จัดการพนักงาน";
  if (r.existing) {
    // Compares the stored row with the one the editor opened, so an edit made meanwhile is not
    // overwritten by an old form.
    const auto current = p.staff().byId(r.existing->id, r.existing->storeId);
    if (!current || *current != *r.existing || normalizePhone(current->storeId) != normalizePhone(session->storeId)) {
      return "ข้อมูลพนักงานเปลี่ยนแล้ว กรุณาเปิดรายการใหม่";
    }
    if (current->role == StaffRole::owner && current->id != session->staffId) {
      return "เฉพาะเจ้าของบัญชีนี้แก้ไขข้อมูลเจ้าของร้านได้";
    }
  }
  if (r.role != StaffRole::owner) {
    for (StaffPermission permission : r.permissions) {
      if (!mine.contains(permission)) return "มอบสิทธิ์ได้เฉพาะสิทธิ์ที่คุณมีอยู่";
    }
  }
  if (isBlank(session->storeId)) return "ไม่พบรหัสร้าน — ออกแล้วเข้าสู่ระบบใหม่";
  const std::string name = trimWhitespace(r.name);
  const bool owner = p.isShopOwner();
  const std::string stored = r.existing ? trimWhitespace(r.existing->name) : std::string();
  if (r.existing && name != stored && !owner) return "เจ้าของร้านเท่านั้นที่เปลี่ยนชื่อพนักงานได้";
  const std::string pin = trimWhitespace(r.pin);
  // A non-owner's edit is judged by the stored name, the one saveStaff will keep.
  if ((r.existing && !owner ? stored : name).empty()) return "กรุณาระบุชื่อพนักงาน";
  if (!r.existing && !pinLengthOk(pin)) return "PIN ต้องมี 4–6 หลัก";
  if (r.existing && !pin.empty() && !pinLengthOk(pin)) return "PIN ใหม่ต้องมี 4–6 หลัก";
  return std::nullopt;
}

// The signed-in session still is the one the save started under.
bool sameSignIn(const std::optional<StoreSession>& now, const StoreSession& session) {
  return now && now->staffId == session.staffId && normalizePhone(now->storeId) == normalizePhone(session.storeId);
}

// The stored row, its new PIN, and the signed-in session renamed with it.
Future<StaffSaveResult> updateStaff(StaffSaveService::Parts p, StaffSaveRequest r, ShopStaff existing, std::string name,
                                    std::string code, std::string pin) {
  // An owner row keeps its role and stays active whatever the form says.
  const bool ownerRow = existing.role == StaffRole::owner;
  Future<ShopStaff> upserted = p.staff().upsert(existing.copyWith({.name = name,
                                                                   .role = ownerRow ? StaffRole::owner : r.role,
                                                                   .permissions = r.permissions,
                                                                   .code = code,
                                                                   .active = ownerRow ? true : r.active}));
  co_await upserted;
  // The PIN goes in after the upsert: that one writes a copy of the row as the editor opened it,
  // old PIN hash included, and would undo a PIN set earlier.
  if (!pin.empty()) {
    Future<void> pinned = p.staff().updatePin(existing.id, pin, existing.storeId);
    co_await pinned;
  }
  // The row and PIN are stored by now; a closed editor skips the renaming of the session and the
  // success text.
  if (!r.editorOpen()) co_return StaffSaveResult{Outcome::stopped, {}};
  const auto now = p.session.value();
  // Applies when staff edit their own row; renaming a colleague leaves the session alone.
  if (now && normalizePhone(now->storeId) == normalizePhone(existing.storeId) && now->staffId == existing.id &&
      now->staffName != name) {
    const StoreSession renamed = now->copyWith({.staffName = name});
    p.session.set(renamed);
    if (p.saveShopSession) {
      Future<void> saved = p.saveShopSession(renamed);
      co_await saved;
    }
  }
  co_return StaffSaveResult{Outcome::saved, "บันทึกแล้ว"};
}

Future<StaffSaveResult> saveStaff(StaffSaveService::Parts p, StaffSaveRequest r) {
  const std::optional<StoreSession> session = p.session.value();
  if (auto refused = staffSaveRefusal(p, r, session)) co_return StaffSaveResult{Outcome::refused, *refused};
  // A non-owner editing keeps the stored name.
  const std::string name = r.existing && !p.isShopOwner() ? r.existing->name : trimWhitespace(r.name);
  const std::string code = trimWhitespace(r.code);
  const std::string pin = trimWhitespace(r.pin);
  try {
    // staffSaveRefusal has already made sure an owner row here belongs to the signed-in user.
    if (r.existing && r.existing->role == StaffRole::owner && !pin.empty()) {
      Future<OwnerPinAnswer> confirming = changeOwnerPinInCloud(p, {.session = *session,
                                                                    .staff = *r.existing,
                                                                    .newPin = pin,
                                                                    .editorShown = r.editorShown,
                                                                    .askFactors = r.askPinFactors});
      const OwnerPinAnswer answer = co_await confirming;
      // The cloud step can wait on the owner, so sign-in and row are compared again before
      // storing. When mayStore is true but one of these changed, the stopped result carries an
      // empty message.
      if (!answer.mayStore || !sameSignIn(p.session.value(), *session) ||
          p.staff().byId(r.existing->id, r.existing->storeId) != r.existing) {
        co_return StaffSaveResult{Outcome::stopped, answer.message};
      }
    }
    if (!r.existing) {
      Future<ShopStaff> created = p.staff().create(code, name, r.permissions, pin, r.role, session->storeId);
      co_await created;
      co_return StaffSaveResult{Outcome::saved, "เพิ่มพนักงานแล้ว — ออกจากระบบแล้วล็อกอินด้วยเบอร์ร้าน แล้วเลือกชื่อพนักงาน + PIN"};
    }
    Future<StaffSaveResult> updating = updateStaff(p, r, *r.existing, name, code, pin);
    co_return co_await updating;
  } catch (...) {
    co_return StaffSaveResult{Outcome::failed, errorText(std::current_exception())};
  }
}

}  // namespace

// The copy of parts_ still holds references, so the session holder and the auth services must
// outlive the save.
Future<StaffSaveResult> StaffSaveService::save(StaffSaveRequest request) const {
  return saveStaff(parts_, std::move(request));
}

}  // namespace tamberlo

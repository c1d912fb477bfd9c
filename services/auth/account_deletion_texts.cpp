/*
 * Turns the states and failure codes of an account deletion into the Thai lines an owner reads.
 * Each function compares its input with fixed texts from top to bottom and returns at the first
 * match, so the last return answers for whatever no branch names. The functions keep no state and
 * depend on no order of calls. Matching is exact, so a code renamed where it is thrown silently
 * drops to the last line of its function.
 */
#include "services/auth/account_deletion_texts.hpp"

#include <initializer_list>

namespace tamberlo {

namespace {

bool codeAmong(std::string_view code, std::initializer_list<std::string_view> codes) {
  for (std::string_view one : codes) {
    if (one == code) return true;
  }
  return false;
}

}  // namespace

std::string accountDeletionStatusLine(const AccountDeletionReceipt& receipt, bool localCleaned) {
  const std::string& status = receipt.status;
  if (status == "pending") return "รับคำขอแล้ว · ยังยกเลิกได้";
  if (status == "processing") {
    // Both lines say that cancelling is no longer possible; the waiting reason only decides
    // whether access from the earlier device or the data is named as being removed.
    return receipt.waitingReason == "custom_token_quiescence" ? "กำลังปิดการเข้าถึงจากเครื่องเดิม · ยกเลิกไม่ได้แล้ว"
                                                              : "กำลังลบข้อมูล · ยกเลิกไม่ได้แล้ว";
  }
  if (status == "blocked_retryable") return "ดำเนินการยังไม่ครบ ระบบจะตรวจซ้ำ";
  if (status == "blocked_policy") {
    // While canCancel holds, the owner is told to cancel and check the shop list again; without it
    // that advice could not be followed.
    return receipt.canCancel ? "ข้อมูลร้านเปลี่ยน กรุณายกเลิกคำขอแล้วตรวจรายชื่อใหม่" : "ต้องตรวจสอบเพิ่มเติม · ยังไม่ยืนยันว่าลบบัญชีเสร็จ";
  }
  if (status == "awaiting_identity_deletion") return "ข้อมูลร้านถูกลบแล้ว · ยืนยันบัญชีเพื่อดำเนินการขั้นสุดท้าย";
  if (status == "completed") {
    // The server being done is not enough: until localCleaned is true, the line still says that
    // data on the device is being deleted.
    return localCleaned ? "ลบบัญชีและข้อมูลตามขอบเขตที่ยืนยันแล้ว" : "ลบบัญชีแล้ว · กำลังลบข้อมูลในเครื่อง";
  }
  return "ยกเลิกคำขอแล้ว";
}

std::string accountDeletionMessage(std::string_view code) {
  if (codeAmong(code, {"canonical_identity_required", "recent_owner_required", "identity_confirmation_failed",
                       "provider_not_linked"})) {
    return "กรุณาเลือก Google หรือ Apple ของบัญชีที่ต้องการลบ";
  }
  if (codeAmong(code, {"fresh_manifest_confirmation_required", "manifest_expired", "manifest_changed"})) {
    return "รายชื่อร้านเปลี่ยนหรือหมดเวลา กรุณาตรวจรายชื่อใหม่";
  }
  if (code == "identity_changed") return "บัญชีเปลี่ยนแล้ว กรุณายืนยันและตรวจรายชื่อใหม่";
  if (codeAmong(code, {"deletion_intake_not_operational", "deletion_not_operational"})) {
    return "ระบบลบบัญชียังไม่เปิดใช้งาน ยังไม่มีคำขอใหม่ถูกส่ง";
  }
  if (code == "apple_native_finalization_required") return "บัญชีนี้เชื่อม Apple กรุณาดำเนินการลบต่อบน iPhone, iPad หรือ Mac";
  if (code == "apple_revocation_not_confirmed") {
    return "ยังยืนยันการยกเลิกสิทธิ์ Apple ไม่ได้ บัญชียังไม่แสดงว่าลบครบ กรุณาติดต่อทีมงานเพื่อตรวจสอบ";
  }
  if (code == "apple_code_missing") return "Apple ยังไม่ยืนยันการยกเลิกสิทธิ์ กรุณาลองอีกครั้ง";
  if (code == "request_not_cancellable") return "เริ่มลบแล้ว จึงยกเลิกคำขอไม่ได้";
  if (code == "local_receipt_not_saved") return "บันทึกใบรับคำขอในเครื่องไม่ได้ ยังไม่ส่งคำขอใหม่";
  if (codeAmong(code, {"local_cleanup_not_complete", "local_cleanup_data_unreadable", "local_fence_not_saved"})) {
    return "ลบบัญชีแล้ว แต่ข้อมูลในเครื่องยังลบไม่ครบ กดตรวจสถานะเพื่อลองต่อ";
  }
  // An unlisted code must not claim success or failure, so the text asks to check the status and
  // go on with the same request.
  return "ยังยืนยันผลไม่ได้ กดตรวจสถานะเพื่อใช้คำขอเดิมต่อ";
}

std::string localAccountDeletionMessage(std::string_view code) {
  if (code == "local_password_not_verified") return "รหัสผ่านร้านไม่ถูกต้อง หรือบัญชีนี้ต้องยืนยันกับคลาวด์";
  if (codeAmong(code, {"local_owner_confirmation_required", "local_credentials_changed"})) {
    return "บัญชีหรือร้านเปลี่ยน กรุณาเปิดหน้านี้ใหม่จากบัญชีเจ้าของร้าน";
  }
  // Storage and purge failures such as local_receipt_not_saved and local_cleanup_not_complete end
  // here, with advice to try again.
  return "ลบข้อมูลในเครื่องยังไม่ครบ กรุณาลองอีกครั้ง";
}

}  // namespace tamberlo

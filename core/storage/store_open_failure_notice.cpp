/*
 * Turns a failure to open the data file into the Thai texts shown to the shop. The file line, the
 * technical detail and a default "kept" sentence are filled in for every problem; the switch then
 * adds title, cause and advice.
 */
#include "core/storage/store_open_failure_notice.hpp"

namespace tamberlo {
namespace {

constexpr const char* kFileKeptAsItWas = "ไฟล์นี้ถูกเก็บไว้ตามเดิม โปรแกรมไม่ได้เขียนอะไรลงไป";

}  // namespace

StoreOpenFailureNotice storeOpenFailureNotice(const StoreOpenFailure& failure, const std::string& keptName) {
  StoreOpenFailureNotice notice{
      .file = "ไฟล์: " + failure.file, .kept = kFileKeptAsItWas, .detail = "รายละเอียด: " + failure.detail};
  // There is no default branch: a problem added to the enum needs its own case, or its title,
  // cause and advice stay empty.
  switch (failure.problem) {
    case StoreOpenProblem::damaged:
      notice.title = "ไฟล์ข้อมูลร้านเสียหาย";
      notice.happened = "เปิดไฟล์ข้อมูลไม่ได้ เพราะไฟล์เสียหาย (ขาดหายหรือถูกเขียนทับบางส่วน)";
      // Both choices are quoted from the shared constants, so the advice keeps the same wording as
      // whatever else uses them. The keptName argument appears in this case alone.
      notice.whatToDo = std::string("เลือก \"") + kSetAsideAndStartEmpty + "\" เพื่อย้ายไฟล์เสียไปเก็บเป็น " + keptName +
                        " ในโฟลเดอร์เดิม แล้วเริ่มร้านด้วยข้อมูลว่าง หรือเลือก \"" + kQuitToRestore +
                        "\" แล้วนำสำเนาสำรองของไฟล์มาวางแทนก่อนเปิดโปรแกรมอีกครั้ง";
      // The one case that offers to set the file aside; the others keep the initial false.
      notice.canSetAside = true;
      break;
    case StoreOpenProblem::readOnly:
      notice.title = "บันทึกข้อมูลร้านไม่ได้";
      notice.happened = "ไฟล์ข้อมูลหรือโฟลเดอร์ของไฟล์เป็นแบบอ่านอย่างเดียว หรือผู้ใช้นี้ไม่มีสิทธิ์เขียน";
      notice.whatToDo = "ให้สิทธิ์เขียนไฟล์และโฟลเดอร์นี้แก่ผู้ใช้ที่เปิดโปรแกรม แล้วเปิดโปรแกรมอีกครั้ง";
      break;
    case StoreOpenProblem::full:
      notice.title = "พื้นที่เก็บข้อมูลเต็ม";
      notice.happened = "เขียนไฟล์ข้อมูลไม่ได้ เพราะพื้นที่ว่างในเครื่องหมด";
      notice.whatToDo = "ลบไฟล์ที่ไม่ใช้เพื่อเพิ่มพื้นที่ว่าง แล้วเปิดโปรแกรมอีกครั้ง";
      break;
    case StoreOpenProblem::notAFile:
      notice.title = "มีโฟลเดอร์อยู่แทนไฟล์ข้อมูลร้าน";
      notice.happened = "เปิดไฟล์ข้อมูลไม่ได้ เพราะที่ของไฟล์นี้มีโฟลเดอร์ (หรือสิ่งอื่นที่ไม่ใช่ไฟล์) อยู่แทน";
      // Replaces the default sentence, which speaks of a file, with one that speaks of a folder.
      notice.kept = "โฟลเดอร์นี้ถูกเก็บไว้ตามเดิม โปรแกรมไม่ได้เขียนอะไรลงไป";
      notice.whatToDo =
          "ย้ายโฟลเดอร์นี้ออกหรือเปลี่ยนชื่อ แล้ววางไฟล์ข้อมูลของร้าน (เช่น สำเนาสำรอง) ไว้แทน "
          "หรือปล่อยว่างไว้เพื่อเริ่มร้านด้วยข้อมูลว่าง แล้วเปิดโปรแกรมอีกครั้ง";
      break;
    case StoreOpenProblem::unavailable:
      notice.title = "เปิดไฟล์ข้อมูลร้านไม่ได้";
      notice.happened = "อ่านหรือเขียนไฟล์ข้อมูลไม่ได้ เพราะดิสก์หรือระบบขัดข้อง";
      notice.whatToDo = "ตรวจดิสก์ของเครื่อง แล้วเปิดโปรแกรมอีกครั้ง";
      break;
  }
  return notice;
}

}  // namespace tamberlo

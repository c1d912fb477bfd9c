#include "features/till/header/sync_header_look.hpp"

#include <QString>

namespace tamberlo {
namespace {

std::string hhmm(const DateTime& at) {
  const DateTime local = at.toLocal();
  return QString("%1:%2").arg(local.hour(), 2, 10, QChar('0')).arg(local.minute(), 2, 10, QChar('0')).toStdString();
}

}  // namespace

SyncHeaderLook SyncHeaderLook::of(bool demoShop, const TillSyncUi& sync, int waitingBills) {
  constexpr const char* kDemo = "โหมดเดโม่ · บันทึกข้อมูลในเครื่องนี้ ไม่ส่งข้อมูลทดลองขึ้นคลาวด์";
  if (demoShop) return {"ในเครื่อง", HeaderTone::green, kDemo, "save"};
  const std::string icon = sync.phase == TillSyncPhase::error ? "sync_problem" : "sync";
  if (sync.phase == TillSyncPhase::syncing) {
    return {"กำลังซิงค์", HeaderTone::amber, "กำลังซิงค์บิล · ข้อมูลร้าน…", icon};
  }
  if (waitingBills > 0) {
    return {"รอซิงค์", HeaderTone::red, "มี " + std::to_string(waitingBills) + " บิลรอส่ง — กดเพื่อซิงค์", icon};
  }
  const std::string detail = sync.lastSync ? "ซิงค์ล่าสุด " + hhmm(*sync.lastSync) + " · กดเพื่อซิงค์อีก"
                                           : std::string("ซิงค์บิล · ข้อมูลร้าน · ชั้นวาง — ใช้ออฟไลน์ได้");
  if (sync.phase == TillSyncPhase::error) return {"ซิงค์ไม่ครบ", HeaderTone::red, detail, icon};
  if (!sync.lastSync) return {"ซิงค์", HeaderTone::grey, detail, icon};
  return {"ซิงค์แล้ว", HeaderTone::green, detail, icon};
}

}  // namespace tamberlo

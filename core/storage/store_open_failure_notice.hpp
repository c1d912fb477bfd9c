#pragma once

#include <string>

#include "platform/storage/store_open_failure.hpp"

namespace tamberlo {

// What the start says of a data file it could not take into use, in the
// shop's words: what happened, which file, that the file was kept as it
// was, and what to do. A damaged file may be set aside under `keptName`
// (and the shop started anew) or restored from a copy after quitting; any
// other failure is mended outside the program, so the only way on is to
// quit.
struct StoreOpenFailureNotice {
  std::string title;
  std::string happened;
  std::string file;
  std::string kept;
  std::string whatToDo;
  std::string detail;
  bool canSetAside = false;
};

StoreOpenFailureNotice storeOpenFailureNotice(const StoreOpenFailure& failure, const std::string& keptName);

// The two ways on from a damaged file.
inline constexpr const char* kSetAsideAndStartEmpty = "เก็บไฟล์เสียไว้ แล้วเริ่มใหม่ด้วยข้อมูลว่าง";
inline constexpr const char* kQuitToRestore = "ปิดโปรแกรม";

}  // namespace tamberlo

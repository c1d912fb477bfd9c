/*
 * Refuses the file functions with an UnsupportedOperationError: those returning a Future hand back
 * a failed one, while the void one throws straight at its caller.
 */
#include "core/io/platform_stubs.hpp"

#include "core/shell_errors.hpp"

namespace tamberlo {

Future<void> downloadTextFile(const std::string&, const std::string&) {
  return Future<void>::failed(UnsupportedOperationError("ดาวน์โหลดไฟล์รองรับบนเว็บเท่านั้น"));
}

Future<std::optional<std::string>> pickTextFile() {
  return Future<std::optional<std::string>>::failed(UnsupportedOperationError("เลือกไฟล์รองรับบนเว็บเท่านั้น"));
}

void downloadMemberImage(const std::vector<uint8_t>&, const std::string&) {
  throw UnsupportedOperationError("เปิดลิงก์สมัครสมาชิกในเบราว์เซอร์เพื่อบันทึกรูป");
}

}  // namespace tamberlo

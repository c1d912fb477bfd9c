/*
 * Measures a document as JSON bytes and throws when it exceeds the limit.
 */
#include "services/cloud_sync/ensure_cloud_payload_fits.hpp"

#include <string>

#include "core/shell_errors.hpp"

namespace tamberlo {

void ensureCloudPayloadFits(const nlohmann::ordered_json& map) { ensureCloudPayloadBytesFit(map.dump().size()); }

void ensureCloudPayloadBytesFit(size_t bytes) {
  if (bytes <= kSafeCloudPayloadBytes) return;
  // Rounds up: 716801 bytes, one over the limit, reads as 701 KB rather than 700.
  const size_t kb = (bytes + 1023) / 1024;
  throw StateError("ข้อมูลชุดนี้ใหญ่เกินขนาดซิงค์ที่ปลอดภัย (" + std::to_string(kb) +
                   " KB) — ข้อมูลในเครื่องยังอยู่ ต้องแยกข้อมูลก่อนส่ง ไม่ใช่ลบประวัติ");
}

}  // namespace tamberlo

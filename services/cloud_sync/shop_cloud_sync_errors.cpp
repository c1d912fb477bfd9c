/*
 * Turns a caught sync error into one Thai sentence for the user. The helpers mostly rethrow the
 * error to learn its type, and answer nullopt when their rule does not apply. cloudErrorMessage
 * tries them in turn, mixing types, codes and fragments of the text, and ends with a line that
 * fits any error. A step label is taken off first and put in front of its cause's sentence.
 */
#include "core/cloud/safe_cloud_diagnostic.hpp"
#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/cloud/cloud_error.hpp"
#include "platform/time/format_error.hpp"
#include "services/cloud_sync/cloud_sync_step.hpp"
#include "services/cloud_sync/shop_cloud_sync.hpp"

// The user's sentence for a sync failure: the first rule that applies wins,
// so the order below is the order of the rules.
namespace tamberlo {

namespace {

bool contains(const std::string& text, std::string_view fragment) { return text.find(fragment) != std::string::npos; }

std::optional<std::string> cloudCodeOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CloudException& e) {
    return e.code();
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> timeoutMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const TimeoutError& e) {
    std::string seconds;
    // Whole seconds, cut off: a limit of 8500 ms shows 8, and one below a second shows no number
    // rather than 0.
    if (e.limit() && *e.limit() >= std::chrono::seconds(1)) {
      seconds = " (" + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(*e.limit()).count()) + " วินาที)";
    }
    return "หมดเวลารอคลาวด์" + seconds + " · ลองซิงค์ใหม่ได้";
  } catch (...) {
    return std::nullopt;
  }
}

// Compares exactly, so an error without a code matches nothing here and goes on to the text rules.
std::optional<std::string> transientCodeMessage(const std::optional<std::string>& code) {
  if (code == "deadline-exceeded") return "หมดเวลารอคลาวด์ (deadline-exceeded) · ลองซิงค์ใหม่ได้";
  if (code == "unavailable") return "ติดต่อคลาวด์ไม่ได้ชั่วคราว (unavailable) · ตรวจการเชื่อมต่อแล้วลองใหม่";
  if (code == "resource-exhausted") return "คลาวด์จำกัดการใช้งาน (resource-exhausted) · ตรวจโควตาแล้วลองใหม่";
  return std::nullopt;
}

std::optional<std::string> storageTextMessage(const std::string& lower) {
  // The last fragment is part of the text ensureCloudPayloadBytesFit throws, so the two must
  // change together. In this sentence the KB figure is lost.
  if (contains(lower, "maximum size") || contains(lower, "too large") ||
      (contains(lower, "exceeds") && contains(lower, "1048576")) || contains(lower, "ใหญ่เกินขนาดซิงค์")) {
    return "ข้อมูลสินค้าหรือรูปใหญ่เกินขนาดที่คลาวด์รับได้ · ข้อมูลในเครื่องยังอยู่";
  }
  if (contains(lower, "พื้นที่เก็บข้อมูลเว็บเต็ม") || contains(lower, "quotaexceeded")) {
    return "พื้นที่เก็บข้อมูลเว็บเต็ม · ยังบันทึกในเครื่องไม่ได้";
  }
  if (contains(lower, "ยอดสมาชิกไม่พอ")) return "ยอดสมาชิกชนกัน — ตรวจรายการแต้ม/เงินเชื่อ";
  return std::nullopt;
}

// The message of a format error: text that did not read as what it should.
std::optional<std::string> formatErrorMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const FormatError& e) {
    constexpr std::string_view kPrefix = "FormatException: ";
    std::string_view text = e.what();
    // Drops the technical prefix, since the caller puts its own Thai one in front.
    if (text.starts_with(kPrefix)) text.remove_prefix(kPrefix.size());
    return std::string(text);
  } catch (const nlohmann::ordered_json::parse_error& e) {
    return std::string(e.what());
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> stateErrorMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const StateError& e) {
    return std::string(e.what());
  } catch (const DemoShopError& e) {
    return std::string(e.what());
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

// The error must not be null, because rethrowing a null exception_ptr is undefined behaviour.
std::string ShopCloudSync::cloudErrorMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CloudSyncStepException& e) {
    return e.step() + ": " + cloudErrorMessage(e.error());
  } catch (...) {
  }
  if (auto message = timeoutMessage(error)) return *message;
  const std::optional<std::string> code = cloudCodeOf(error);
  if (auto message = transientCodeMessage(code)) return *message;
  const std::string text = errorText(error);
  const std::string lower = asciiLowerCase(text);
  if (auto message = storageTextMessage(lower)) return *message;
  if (auto message = formatErrorMessage(error)) return "รูปแบบข้อมูลไม่ถูกต้อง: " + safeCloudDiagnostic(*message);
  // Waits until the size rules have had their turn, so an oversized document refused with this
  // code gets the more exact sentence.
  if (code == "invalid-argument") return "คลาวด์ไม่รับข้อมูลที่ส่ง · ตรวจรูปสินค้าและขนาดข้อมูล (invalid-argument)";
  // Looks at the text of any error, so a refusal that arrives as another type is found too, in
  // either spelling.
  if (contains(lower, "permission-denied") || contains(lower, "permission_denied")) {
    return "คลาวด์ปฏิเสธการเข้าถึงข้อมูล · ตรวจสิทธิ์ร้านและการยืนยันแอป";
  }
  // Catches connection failures that arrive without a known code. It runs before the StateError
  // rule, so a StateError that mentions one of these words gets this sentence and not its own.
  for (std::string_view fragment : {"unavailable", "network", "socket", "timeout", "timed out", "offline"}) {
    if (contains(lower, fragment)) return "ติดต่อคลาวด์ไม่ได้ชั่วคราว · ตรวจการเชื่อมต่อแล้วลองใหม่";
  }
  if (auto message = stateErrorMessage(error)) {
    const std::string shown = trimWhitespace(safeCloudDiagnostic(*message));
    // A message with nothing left after trimming falls back to the general sentence, so the notice
    // is not blank.
    return shown.empty() ? "ซิงค์คลาวด์ไม่สำเร็จ" : shown;
  }
  return "ซิงค์คลาวด์ไม่สำเร็จ (" + errorTypeName(error) + "): " + safeCloudDiagnostic(text);
}

}  // namespace tamberlo

/*
 * Turns raw support cases into what the pages show: labels for category and status keys, times in
 * shop form, and the list left after filter and search. The functions keep no state beyond two
 * constant tables, built on first use and returned by reference, so those references stay good
 * while the program runs.
 */
#include "features/admin/support/support_case_text.hpp"

#include <QDateTime>
#include <QTimeZone>

namespace tamberlo {
namespace {

std::string textOf(const nlohmann::ordered_json& item, const char* key) {
  const auto found = item.find(key);
  return found != item.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// An unknown key gives an empty string, which supportCaseLabel() takes as its cue for the fallback
// text.
QString labelIn(const std::vector<std::pair<std::string, QString>>& table, const std::string& key) {
  for (const auto& [k, label] : table) {
    if (k == key) return label;
  }
  return {};
}

}  // namespace

const std::vector<std::pair<std::string, QString>>& supportCategories() {
  static const std::vector<std::pair<std::string, QString>> table{
      {"usage", "การใช้งานทั่วไป"},       {"sync", "ซิงค์ข้อมูล"},   {"printer", "เครื่องพิมพ์ / บัตรสมาชิก"},
      {"payment", "การขาย / ชำระเงิน"}, {"bug", "ระบบผิดพลาด"}, {"other", "อื่น ๆ"}};
  return table;
}

const std::vector<std::pair<std::string, QString>>& supportStatuses() {
  static const std::vector<std::pair<std::string, QString>> table{
      {"open", "ส่งเรื่องแล้ว"},       {"accepted", "แอดมินรับเรื่องแล้ว"}, {"working", "กำลังตรวจสอบ / แก้ไข"},
      {"waiting", "รอข้อมูลเพิ่มเติม"}, {"resolved", "แก้ไขแล้ว"},        {"cancelled", "ยกเลิก"}};
  return table;
}

QString supportCategoryLabel(const std::string& key) { return labelIn(supportCategories(), key); }
QString supportStatusLabel(const std::string& key) { return labelIn(supportStatuses(), key); }

QString supportCaseLabel(const nlohmann::ordered_json& item) {
  // Pending is tested first, so a case marked pending with status "open" still reads as waiting to
  // be sent.
  if (item.value("pending", false)) return "รอส่งจากเครื่อง";
  const QString label = supportStatusLabel(textOf(item, "status"));
  return label.isEmpty() ? QString("รออัปเดต") : label;
}

QString supportWhen(const std::string& iso) {
  const QDateTime parsed = QDateTime::fromString(QString::fromStdString(iso), Qt::ISODateWithMs);
  if (!parsed.isValid()) return {};
  // Shop time is a fixed seven hours ahead of UTC. The shift comes before the date is read, so day
  // and year can roll over: 2025-12-31T18:30:00Z becomes 1/1/2569 01:30, with 2026 + 543 = 2569.
  const QDateTime shop = parsed.toUTC().addSecs(7 * 3600);
  const QDate d = shop.date();
  return QString("%1/%2/%3 %4").arg(d.day()).arg(d.month()).arg(d.year() + 543).arg(shop.time().toString("HH:mm"));
}

std::vector<nlohmann::ordered_json> filterSupportCases(const std::vector<nlohmann::ordered_json>& items,
                                                       const std::optional<std::string>& filter,
                                                       const QString& search) {
  const QString query = search.toLower();
  std::vector<nlohmann::ordered_json> kept;
  for (const auto& item : items) {
    const bool pending = item.value("pending", false);
    // A pending case matches "pending" alone: under the filter "open" it is left out even if its
    // status is "open".
    const bool passes = !filter || (*filter == "pending" ? pending : !pending && textOf(item, "status") == *filter);
    if (!passes) continue;
    // Joined with a space, so "er of" can match across a title ending in "printer" and a detail
    // starting with "offline". An empty search matches every case.
    const QString text = QString::fromStdString(textOf(item, "title")).toLower() + " " +
                         QString::fromStdString(textOf(item, "detail")).toLower();
    if (text.contains(query)) kept.push_back(item);
  }
  return kept;
}

}  // namespace tamberlo

/*
 * Stores and restores stock withdrawals, names their reasons and adds up their totals. A
 * withdrawal converts its lines through the line type's own JSON methods, and its reason through a
 * table of stored names. The totals are computed from the lines at each call, so they cannot fall
 * out of step with them.
 */
#include "domain/models/catalog/stock_withdraw.hpp"

#include "domain/models/common/record_hash.hpp"
#include "domain/models/common/record_json.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// Both reading and writing use these names, so changing one changes the stored format. The labels
// below are for display and can change freely. A new reason needs a row in both tables.
constexpr std::pair<StockWithdrawReason, const char*> kReasonNames[] = {
    {StockWithdrawReason::storeUse, "storeUse"}, {StockWithdrawReason::sample, "sample"},
    {StockWithdrawReason::damage, "damage"},     {StockWithdrawReason::giveaway, "giveaway"},
    {StockWithdrawReason::other, "other"},
};

constexpr std::pair<StockWithdrawReason, const char*> kReasonLabels[] = {
    {StockWithdrawReason::storeUse, "ใช้ในร้าน"},
    {StockWithdrawReason::sample, "ทดลอง / ชิม"},
    {StockWithdrawReason::damage, "ของเสีย / ชำรุด"},
    {StockWithdrawReason::giveaway, "ของแถมลูกค้า"},
    {StockWithdrawReason::other, "อื่นๆ"},
};

}  // namespace

const char* toName(StockWithdrawReason reason) { return json::enumName(reason, kReasonNames); }
const char* thaiLabel(StockWithdrawReason reason) { return json::enumName(reason, kReasonLabels); }

StockWithdrawLine StockWithdrawLine::fromJson(const Json& j) {
  // The values are given by position and must follow the member order; swapping productId and
  // productName would still compile.
  return StockWithdrawLine{json::readString(j, "productId"), json::readString(j, "productName"),
                           json::readDouble(j, "qty", 0), json::readString(j, "unit", "ชิ้น"),
                           json::readDouble(j, "unitCost", 0)};
}

Json StockWithdrawLine::toJson() const {
  Json out = Json::object();
  out["productId"] = productId;
  out["productName"] = productName;
  json::putFinite(out, "qty", qty);
  out["unit"] = unit;
  json::putFinite(out, "unitCost", unitCost);
  return out;
}

std::size_t StockWithdrawLine::hash() const { return hashOf(productId, productName, qty, unit, unitCost); }

StockWithdraw StockWithdraw::fromJson(const Json& j, const Clock& clock) {
  StockWithdraw w;
  // Reading the same record without an id twice therefore gives two withdrawals that do not
  // compare equal.
  w.id = json::idOrFreshUuid(j, "id");
  w.storeId = json::readString(j, "storeId");
  w.createdAt = json::lenientDateOrNow(j, "createdAt", clock);
  w.lines = json::readList(j, "lines", [](const Json& e) {
    // A line that is not a map throws instead of being skipped, unlike a product's wholesale
    // tiers, so a withdrawal does not quietly lose goods from its totals.
    if (!e.is_object()) throw JsonTypeError("withdrawal line is not a JSON object");
    return StockWithdrawLine::fromJson(e);
  });
  w.reason = json::enumStrict(j, "reason", kReasonNames, StockWithdrawReason::storeUse);
  w.note = json::readString(j, "note");
  w.actor = json::readString(j, "actor");
  return w;
}

Json StockWithdraw::toJson() const {
  Json lineList = Json::array();
  for (const auto& line : lines) lineList.push_back(line.toJson());
  Json out = Json::object();
  out["id"] = id;
  out["storeId"] = storeId;
  out["createdAt"] = json::dateText(createdAt);
  out["lines"] = std::move(lineList);
  out["reason"] = toName(reason);
  out["note"] = note;
  out["actor"] = actor;
  return out;
}

double StockWithdraw::totalQty() const {
  double sum = 0;
  // Quantities are added whatever their unit: 2 kg and 3 pieces give 5.
  for (const auto& line : lines) sum += line.qty;
  return sum;
}

double StockWithdraw::totalCost() const {
  double sum = 0;
  // Two units at 15 and half a unit at 40 give 30 + 20 = 50; no lines give 0.
  for (const auto& line : lines) sum += line.unitCost * line.qty;
  return sum;
}

std::size_t StockWithdraw::hash() const { return hashOf(id, storeId, createdAt, lines, reason, note, actor); }

}  // namespace tamberlo

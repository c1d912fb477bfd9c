/*
 * Maps expense categories and payment methods to stored names and Thai labels, and converts
 * expenses to and from JSON with those names. Each enum has one name table that serves both
 * reading and writing, so the two directions stay in step. Labels live in separate tables and do
 * not reach the JSON. Equality and hash leave out the entry time, although it is stored.
 */
#include "domain/models/accounting/shop_expense.hpp"

#include "domain/models/common/record_hash.hpp"
#include "domain/models/common/record_json.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// These texts are what saved records contain, so renaming one changes what existing data is
// matched against. A new category needs a row here and another in kCategoryLabels.
constexpr std::pair<ExpenseCategory, const char*> kCategoryNames[] = {
    {ExpenseCategory::rent, "rent"},         {ExpenseCategory::utilities, "utilities"},
    {ExpenseCategory::wages, "wages"},       {ExpenseCategory::transport, "transport"},
    {ExpenseCategory::supplies, "supplies"}, {ExpenseCategory::marketing, "marketing"},
    {ExpenseCategory::repair, "repair"},     {ExpenseCategory::other, "other"},
};

// Display text can be reworded freely as far as the JSON goes, since fromJson and toJson use
// kCategoryNames.
constexpr std::pair<ExpenseCategory, const char*> kCategoryLabels[] = {
    {ExpenseCategory::rent, "ค่าเช่า"},
    {ExpenseCategory::utilities, "ค่าน้ำ · ค่าไฟ"},
    {ExpenseCategory::wages, "ค่าแรง · เงินเดือน"},
    {ExpenseCategory::transport, "ค่าขนส่ง"},
    {ExpenseCategory::supplies, "ของใช้ในร้าน"},
    {ExpenseCategory::marketing, "ค่าโฆษณา"},
    {ExpenseCategory::repair, "ซ่อมบำรุง"},
    {ExpenseCategory::other, "อื่นๆ"},
};

// Kept apart from the category names even though both contain "other", because each lookup is
// typed by its own enum.
constexpr std::pair<ExpensePayMethod, const char*> kPayNames[] = {
    {ExpensePayMethod::cash, "cash"},
    {ExpensePayMethod::transfer, "transfer"},
    {ExpensePayMethod::card, "card"},
    {ExpensePayMethod::other, "other"},
};

constexpr std::pair<ExpensePayMethod, const char*> kPayLabels[] = {
    {ExpensePayMethod::cash, "เงินสด"},
    {ExpensePayMethod::transfer, "โอน"},
    {ExpensePayMethod::card, "บัตร"},
    {ExpensePayMethod::other, "อื่นๆ"},
};

}  // namespace

const char* toName(ExpenseCategory category) { return json::enumName(category, kCategoryNames); }
ExpenseCategory expenseCategoryFromName(std::string_view name, ExpenseCategory fallback) {
  return json::enumFromName(name, kCategoryNames, fallback);
}
const char* thaiLabel(ExpenseCategory category) { return json::enumName(category, kCategoryLabels); }
const char* toName(ExpensePayMethod method) { return json::enumName(method, kPayNames); }
ExpensePayMethod expensePayMethodFromName(std::string_view name, ExpensePayMethod fallback) {
  return json::enumFromName(name, kPayNames, fallback);
}
const char* thaiLabel(ExpensePayMethod method) { return json::enumName(method, kPayLabels); }

ShopExpense ShopExpense::fromJson(const Json& j, const Clock& clock) {
  ShopExpense e;
  // With no stored id, reading the same JSON twice gives two expenses that compare unequal,
  // because the id is part of equality.
  e.id = json::idOrFreshUuid(j, "id");
  e.storeId = json::readString(j, "storeId");
  e.title = json::readString(j, "title");
  e.amount = json::readDouble(j, "amount", 0);
  e.spentAt = json::lenientDateOrNow(j, "spentAt", clock);
  e.createdAt = json::lenientDateOrNow(j, "createdAt", clock);
  // The fallbacks here and for payMethod match the defaults of a newly constructed ShopExpense.
  e.category = json::enumStrict(j, "category", kCategoryNames, ExpenseCategory::other);
  e.payMethod = json::enumStrict(j, "payMethod", kPayNames, ExpensePayMethod::cash);
  e.note = json::readString(j, "note");
  e.actor = json::readString(j, "actor");
  return e;
}

Json ShopExpense::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  out["storeId"] = storeId;
  out["title"] = title;
  json::putFinite(out, "amount", amount);
  out["spentAt"] = json::dateText(spentAt);
  out["createdAt"] = json::dateText(createdAt);
  // Written through the same table that fromJson searches, so a saved category reads back as
  // itself.
  out["category"] = toName(category);
  out["payMethod"] = toName(payMethod);
  out["note"] = note;
  out["actor"] = actor;
  return out;
}

ShopExpense ShopExpense::copyWith(const Patch& p) const {
  ShopExpense e = *this;
  // Unset patch fields keep the current value. A set amount of 0 is a real change: 120 becomes 0,
  // not 120.
  e.title = p.title.value_or(title);
  e.amount = p.amount.value_or(amount);
  e.spentAt = p.spentAt.value_or(spentAt);
  e.category = p.category.value_or(category);
  e.payMethod = p.payMethod.value_or(payMethod);
  e.note = p.note.value_or(note);
  e.actor = p.actor.value_or(actor);
  return e;
}

bool ShopExpense::operator==(const ShopExpense& o) const {
  // Two entries alike in everything but createdAt, say 09:00 and 09:05, are equal yet give
  // different JSON, so comparing expenses and comparing their saved form are not the same test.
  return id == o.id && storeId == o.storeId && title == o.title && amount == o.amount && spentAt == o.spentAt &&
         category == o.category && payMethod == o.payMethod && note == o.note && actor == o.actor;
}

std::size_t ShopExpense::hash() const {
  // Must list no field that operator== skips: adding createdAt would let equal expenses hash
  // differently.
  return hashOf(id, storeId, title, amount, spentAt, category, payMethod, note, actor);
}

}  // namespace tamberlo

/*
 * Turns rail entries into names, labels and glyphs and keeps a shop's rail order in the
 * preferences. Names are the stored form: both load and save pass through normalizeTillMenuOrder,
 * so the order holder gets a complete list without repeats whatever was stored or passed in.
 * TillMenuOrders hands out one store per shop id, and a new store shows the default order until
 * its posted load has run.
 */
#include "services/settings/till_menu.hpp"

#include <algorithm>

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"

namespace tamberlo {
namespace {

struct EntryInfo {
  TillMenu entry;
  const char* name;
  const char* label;
  const char* icon;
};

// The admin, history, services and cashMoves glyphs are those of the mobile
// navigation and of the payment channel icons for "transfer" and "wallet".
constexpr std::array<EntryInfo, 11> kInfo{{
    {TillMenu::sale, "sale", "ขายสินค้า", "point_of_sale"},
    {TillMenu::services, "services", "บริการ", "sync_alt"},
    {TillMenu::history, "history", "ประวัติ", "receipt_long"},
    {TillMenu::admin, "admin", "จัดการร้าน", "storefront"},
    {TillMenu::priceTags, "priceTags", "ป้ายราคา", "sell"},
    {TillMenu::calculator, "calculator", "คิดเลข", "calculate"},
    {TillMenu::shift, "shift", "เปิด–ปิดกะ", "schedule"},
    {TillMenu::cashMoves, "cashMoves", "เงินเข้าออก", "account_balance_wallet"},
    {TillMenu::drawer, "drawer", "ลิ้นชัก", "point_of_sale"},
    {TillMenu::shortcuts, "shortcuts", "คีย์ลัด", "keyboard"},
    {TillMenu::thaiHelp, "thaiHelp", "ไทยช่วยไทย", "volunteer_activism"},
}};

// Indexes by the enum's value, so the rows of kInfo must stay in TillMenu's declaration order:
// priceTags is 4 and reads the fifth row.
const EntryInfo& info(TillMenu entry) { return kInfo[static_cast<size_t>(entry)]; }

bool holds(const std::vector<TillMenu>& order, TillMenu entry) {
  return std::find(order.begin(), order.end(), entry) != order.end();
}

}  // namespace

std::string toName(TillMenu entry) { return info(entry).name; }
std::string tillMenuLabel(TillMenu entry) { return info(entry).label; }
std::string tillMenuIcon(TillMenu entry) { return info(entry).icon; }

std::optional<TillMenu> tillMenuFromName(std::string_view name) {
  for (const auto& entry : kInfo) {
    if (name == entry.name) return entry.entry;
  }
  return std::nullopt;
}

// Example: "admin", "sale", "admin", "x" gives admin, priceTags, sale, followed by services,
// history, calculator and the rest.
std::vector<TillMenu> normalizeTillMenuOrder(const std::vector<std::string>& names) {
  std::vector<TillMenu> result;
  for (const auto& name : names) {
    const auto entry = tillMenuFromName(name);
    if (entry && !holds(result, *entry)) result.push_back(*entry);
  }
  // Must run before the loop below, which would append priceTags at the end, away from admin. With
  // admin missing too, the loop adds both side by side, since they are neighbours in declaration
  // order.
  if (!holds(result, TillMenu::priceTags)) {
    const auto admin = std::find(result.begin(), result.end(), TillMenu::admin);
    if (admin != result.end()) result.insert(admin + 1, TillMenu::priceTags);
  }
  for (TillMenu entry : kTillMenuEntries) {
    if (!holds(result, entry)) result.push_back(entry);
  }
  return result;
}

std::vector<std::string> tillMenuNames(const std::vector<TillMenu>& order) {
  std::vector<std::string> names;
  names.reserve(order.size());
  for (TillMenu entry : order) names.push_back(toName(entry));
  return names;
}

TillMenuOrderStore::TillMenuOrderStore(Preferences& preferences, Scheduler& scheduler, std::string storeId)
    : preferences_(preferences), key_(keyOf(storeId)) {
  // The task may outlive the store, so it holds only a weak reference to the alive flag and skips
  // the load once the store is gone.
  scheduler.post([this, alive = std::weak_ptr<bool>(alive_)] {
    if (auto a = alive.lock(); a && *a) load();
  });
}

std::string TillMenuOrderStore::keyOf(std::string_view storeId) {
  return std::string(pref_keys::kTillMenuOrderPrefix) + std::string(storeId);
}

void TillMenuOrderStore::load() {
  const int generation = loadGeneration_;
  try {
    const auto stored = preferences_.getStringList(key_);
    if (generation != loadGeneration_) return;
    // A shop with nothing stored passes an empty list, which normalizes to the default order.
    order.set(normalizeTillMenuOrder(stored.value_or(std::vector<std::string>{})));
  } catch (...) {
    // An unreadable order keeps the one shown.
  }
}

// The holder changes only after the preferences accept the list, so a refused save leaves the
// shown order as it was.
Future<void> TillMenuOrderStore::save(std::vector<TillMenu> next) {
  const auto repaired = normalizeTillMenuOrder(tillMenuNames(next));
  ++loadGeneration_;
  if (!preferences_.setStringList(key_, tillMenuNames(repaired))) {
    return Future<void>::failed(StateError(kSaveFailed));
  }
  order.set(repaired);
  return Future<void>::done();
}

TillMenuOrderStore& TillMenuOrders::of(const std::string& storeId) {
  auto& store = stores_[storeId];
  // Held by pointer, so the reference handed out stays valid while other shops are added.
  if (!store) store = std::make_unique<TillMenuOrderStore>(preferences_, scheduler_, storeId);
  return *store;
}

}  // namespace tamberlo

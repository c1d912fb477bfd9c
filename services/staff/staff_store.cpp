#include "services/staff/staff_store.hpp"

#include <nlohmann/json.hpp>

#include "core/pref_keys.hpp"
#include "services/auth/shop_phone.hpp"

namespace tamberlo {

StaffStore::StaffStore(Preferences& preferences, Scheduler& scheduler, const Clock& clock, Logger& logger)
    : preferences_(preferences), scheduler_(scheduler), clock_(clock), logger_(logger) {}

void StaffStore::hydrate() {
  if (hydrateStarted_) return;
  hydrateStarted_ = true;
  std::weak_ptr<bool> alive = alive_;
  scheduler_.post([this, alive] {
    if (alive.expired()) return;
    load();
  });
}

void StaffStore::load() {
  try {
    if (auto pending = preferences_.getString(pref_keys::kStaffPending); pending && !pending->empty()) {
      auto json = nlohmann::ordered_json::parse(*pending);
      if (json.is_object() && json.contains("knownStores") && json["knownStores"].is_array()) {
        for (const auto& id : json["knownStores"]) {
          if (!id.is_string()) continue;
          auto store = normalizePhone(id.get<std::string>());
          if (!store.empty()) knownStores_.insert(store);
        }
      }
    }
    if (auto stored = preferences_.getString(pref_keys::kStaff); stored && !stored->empty()) {
      auto json = nlohmann::ordered_json::parse(*stored);
      if (!json.is_array()) throw std::runtime_error("stored staff is not a list");
      for (const auto& element : json) {
        if (!element.is_object()) continue;
        try {
          auto row = ShopStaff::fromJson(element, clock_);
          if (row.id.empty()) continue;
          auto store = normalizePhone(row.storeId);
          rows_.try_emplace({store, row.id}, row.copyWithStoreId(store));
        } catch (const std::exception&) {
          // An unreadable row is skipped; the others still count.
        }
      }
    }
  } catch (const std::exception& error) {
    logger_.debug(std::string("staff hydrate failed: ") + error.what());
  }
  for (const auto& [key, row] : rows_) {
    if (!key.first.empty()) knownStores_.insert(key.first);
  }
  loaded_ = true;
  revision_.update([](uint64_t r) { return r + 1; });
}

std::vector<ShopStaff> StaffStore::forStore(const std::string& storeId) const {
  std::vector<ShopStaff> result;
  auto store = normalizePhone(storeId);
  if (store.empty()) return result;
  for (auto it = rows_.lower_bound({store, ""}); it != rows_.end() && it->first.first == store; ++it) {
    result.push_back(it->second);
  }
  return result;
}

bool StaffStore::hasKnownRoster(const std::string& storeId) const {
  auto store = normalizePhone(storeId);
  return !store.empty() && (knownStores_.contains(store) || !forStore(store).empty());
}

bool StaffStore::containsId(const std::string& staffId) const {
  for (const auto& [key, row] : rows_) {
    if (key.second == staffId) return true;
  }
  return false;
}

Subscription StaffStore::listen(std::function<void()> listener) {
  return revision_.listen([listener = std::move(listener)](uint64_t) { listener(); });
}

}  // namespace tamberlo

/*
 * Keeps shops and branches in two in-memory lists and mirrors each list, as a JSON array, under
 * its own preferences key. Hydration fills both lists from storage, lookups then run on memory
 * alone, and each upsert changes its list first and then rewrites that whole list. Registration is
 * built on the upserts, the shop first and its head-office branch after it. Hydrate before
 * writing, because a write stores just what memory holds and replaces the rows under the key.
 */
#include "services/catalog/platform_store.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/build_settings.hpp"
#include "platform/uuid/uuid.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kMinPhoneIdDigits = 9;

// Compares single bytes, so only ASCII digits pass: "081-234-5678" gives "0812345678", and text
// without such digits gives "".
std::string digitsOf(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

// Text of nothing but blanks gives "", which lets registerShop treat a blank id as not given.
std::string trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// The elements of a stored array that read as records; a bad element is left out.
template <class T>
std::vector<T> readList(const Preferences& preferences, std::string_view key, const Clock& clock) {
  std::vector<T> out;
  const auto text = preferences.getString(key);
  if (!text || text->empty()) return out;
  // With exceptions turned off, malformed text parses to a discarded value; that is no array, so
  // it reads as an empty list.
  const Json list = Json::parse(*text, nullptr, false);
  if (!list.is_array()) return out;
  for (const Json& element : list) {
    if (!element.is_object()) continue;
    try {
      out.push_back(T::fromJson(element, clock));
    } catch (const std::exception&) {
    }
  }
  return out;
}

template <class T>
void writeList(Preferences& preferences, std::string_view key, const std::vector<T>& rows) {
  // Starts as an array so that an empty list is stored as [] and not as null.
  Json list = Json::array();
  for (const T& row : rows) list.push_back(row.toJson());
  preferences.setString(key, list.dump());
}

}  // namespace

Future<void> PlatformStore::hydrate() {
  if (!hydrated_) {
    // The task is kept only after the read returns, so a read that throws leaves the next call to
    // try again.
    read();
    hydrated_ = Future<void>::done();
  }
  return *hydrated_;
}

void PlatformStore::read() {
  shops_ = readList<PlatformShop>(preferences_, pref_keys::kPlatformShops, clock_);
  branches_ = readList<PlatformBranch>(preferences_, pref_keys::kPlatformBranches, clock_);
}

Future<PlatformShop> PlatformStore::registerShop(std::string email, std::string shopName, std::string ownerName,
                                                 std::string phone, std::string requestedId) {
  const std::string digits = digitsOf(phone);
  std::string id = trimmed(requestedId);
  // A requested id wins, then the phone's digits, then a random id. "081-234-5678" has ten digits
  // and becomes the id "0812345678"; "1234" is below the minimum of nine, so the id is "store_"
  // and eight characters of a UUID.
  if (id.empty()) id = digits.size() >= kMinPhoneIdDigits ? digits : "store_" + newUuidV4().substr(0, 8);
  // Looks at the list in memory, and before anything changes: a taken id leaves both lists and the
  // storage as they were.
  const bool taken = std::any_of(shops_.begin(), shops_.end(), [&](const PlatformShop& s) { return s.id == id; });
  if (taken) return Future<PlatformShop>::failed(StateError(kTakenIdPrefix + id));

  const DateTime now = clock_.now();
  PlatformShop shop{.id = id,
                    .name = trimmed(shopName),
                    .ownerName = trimmed(ownerName),
                    .phone = trimmed(phone),
                    .email = trimmed(email),
                    .createdAt = now,
                    .note = "",
                    .pinHint = buildSettings().demoOwnerPin};
  // Passes a copy, since the branch below and the answer still read shop.
  upsertShop(shop);
  upsertBranch({.id = "br_" + newUuidV4().substr(0, 8),
                .shopId = id,
                .code = "00000",
                .name = "สำนักงานใหญ่",
                .phone = shop.phone,
                .managerName = shop.ownerName,
                .isHeadquarters = true,
                .status = BranchStatus::active,
                .createdAt = now});
  return Future<PlatformShop>::value(shop);
}

Future<void> PlatformStore::upsertShop(PlatformShop shop) {
  auto found = std::find_if(shops_.begin(), shops_.end(), [&](const PlatformShop& s) { return s.id == shop.id; });
  if (found == shops_.end()) {
    shops_.push_back(std::move(shop));
  } else {
    *found = std::move(shop);
  }
  writeShops();
  return Future<void>::done();
}

Future<void> PlatformStore::upsertBranch(PlatformBranch branch) {
  if (branch.isHeadquarters) {
    // Clears the mark on the shop's other branches only: with A as head office, saving B as one
    // leaves B alone marked. Saving a branch without the mark touches no other.
    for (PlatformBranch& other : branches_) {
      if (other.shopId == branch.shopId && other.id != branch.id) other.isHeadquarters = false;
    }
  }
  auto found =
      std::find_if(branches_.begin(), branches_.end(), [&](const PlatformBranch& b) { return b.id == branch.id; });
  if (found == branches_.end()) {
    branches_.push_back(std::move(branch));
  } else {
    *found = std::move(branch);
  }
  // One write covers both the saved branch and those demoted above.
  writeBranches();
  return Future<void>::done();
}

void PlatformStore::writeShops() { writeList(preferences_, pref_keys::kPlatformShops, shops_); }
void PlatformStore::writeBranches() { writeList(preferences_, pref_keys::kPlatformBranches, branches_); }

}  // namespace tamberlo

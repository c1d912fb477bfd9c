/*
 * Finds the shop's one active owner in a staff roster read from the server, and throws FormatError
 * when the roster leaves doubt. loadVerifiedOwnerRoster fetches the document and refuses a
 * snapshot the server has not confirmed. verifiedRosterOwner then validates the rows, filters out
 * deleted and inactive staff, and insists on exactly one remaining owner.
 */
#include "services/auth/verified_owner_roster.hpp"

#include <set>

#include "domain/models/staff/staff_permission.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "platform/time/date_time.hpp"
#include "platform/time/format_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

std::string trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

bool isText(const Json& row, const char* key) { return row.contains(key) && row[key].is_string(); }

bool nonBlank(const Json& row, const char* key) {
  return isText(row, key) && !trimmed(row[key].get<std::string>()).empty();
}

// The rules every row of a usable roster keeps.
bool scopedRow(const Json& row, const std::string& shopCode, std::set<std::string>& ids) {
  // The id set is shared by the whole roster, so a second row with the same id fails here.
  if (!nonBlank(row, "id") || !ids.insert(row["id"].get<std::string>()).second) return false;
  if (!isText(row, "storeId") || row["storeId"].get<std::string>() != shopCode) return false;
  if (!nonBlank(row, "name")) return false;
  if (!isText(row, "role")) return false;
  const std::string role = row["role"].get<std::string>();
  if (role != "owner" && role != "admin" && role != "cashier") return false;
  if (!row.contains("active") || !row["active"].is_boolean()) return false;
  // The hash may be blank at this point; verifiedRosterOwner demands a non-blank one for an active
  // owner.
  if (!isText(row, "pinHash")) return false;
  return isText(row, "createdAt") && DateTime::tryParse(row["createdAt"].get<std::string>()).has_value();
}

// Absent or null permissions are accepted, but one unknown name fails the row and with it the
// roster.
bool knownPermissions(const Json& row) {
  if (!row.contains("permissions") || row["permissions"].is_null()) return true;
  if (!row["permissions"].is_array()) return false;
  for (const Json& name : row["permissions"]) {
    if (!name.is_string() || !staffPermissionFromName(name.get<std::string>())) return false;
  }
  return true;
}

}  // namespace

Future<std::optional<Json>> loadVerifiedOwnerRoster(CloudDocuments& documents, std::string shopCode) {
  Future<DocumentSnapshot> read = documents.get(DocumentPath("shopStaff/" + shopCode), ReadSource::Server);
  const DocumentSnapshot snapshot = co_await read;
  // Asking for the server is backed by a check of the answer: cached data or local writes still
  // waiting could differ from what the server holds.
  if (snapshot.fromCache || snapshot.hasPendingWrites) throw FormatError("Unconfirmed staff snapshot");
  // A missing document is not an error yet; verifiedRosterOwner turns the empty optional into
  // "Missing staff roster".
  if (!snapshot.exists) co_return std::nullopt;
  co_return cloudMapToJson(snapshot.data);
}

ShopStaff verifiedRosterOwner(const std::optional<Json>& roster, const std::string& shopCode, const Clock& clock) {
  if (!roster || !roster->is_object() || !isText(*roster, "storeId") ||
      (*roster)["storeId"].get<std::string>() != shopCode) {
    throw FormatError("Missing staff roster");
  }
  Json staff = roster->value("staff", Json());
  // The list may also arrive as JSON text. With exceptions turned off, bad text parses to a
  // discarded value, which the array test below rejects along with a missing list.
  if (staff.is_string()) staff = Json::parse(staff.get<std::string>(), nullptr, false);
  if (!staff.is_array()) throw FormatError("Invalid staff roster");
  std::set<std::string> deleted;
  if (roster->contains("deletedStaffIds")) {
    const Json& tombstones = (*roster)["deletedStaffIds"];
    if (!tombstones.is_array()) throw FormatError("Invalid staff tombstones");
    for (const Json& id : tombstones) {
      if (!id.is_string()) throw FormatError("Invalid staff tombstones");
      deleted.insert(id.get<std::string>());
    }
  }
  std::set<std::string> ids;
  std::vector<ShopStaff> owners;
  // Rows are validated before the owner filter, so a malformed cashier row also refuses the
  // roster.
  for (const Json& row : staff) {
    if (!row.is_object()) throw FormatError("Invalid staff row");
    if (!scopedRow(row, shopCode, ids)) throw FormatError("Invalid scoped staff row");
    if (!knownPermissions(row)) throw FormatError("Invalid staff permissions");
    ShopStaff member = ShopStaff::fromJson(row, clock);
    // Deleted staff are skipped after validation, so their rows must still be well formed.
    if (member.role != StaffRole::owner || !member.active || deleted.contains(member.id)) continue;
    if (trimmed(member.pinHash).empty()) throw FormatError("Owner PIN unavailable");
    owners.push_back(std::move(member));
  }
  // An active owner, an owner listed as deleted and a cashier leave one entry, which is returned;
  // none or two would throw.
  if (owners.size() != 1) throw FormatError("Unambiguous active owner required");
  return owners.front();
}

}  // namespace tamberlo

#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "domain/models/staff/shop_staff.hpp"
#include "platform/async/future.hpp"
#include "platform/cloud/cloud_documents.hpp"
#include "platform/time/clock.hpp"

namespace tamberlo {

// The shop's roster as the server holds it, for the owner gate of a
// cloud-verified owner: read from the server only; a snapshot from the
// cache or with pending local writes fails with FormatError "Unconfirmed
// staff snapshot". None when the shop has no roster document.
Future<std::optional<nlohmann::ordered_json>> loadVerifiedOwnerRoster(CloudDocuments& documents, std::string shopCode);

// The one active owner with a PIN in a server roster that passes every
// check; FormatError with the reason otherwise ("Missing staff roster",
// "Invalid staff roster", "Invalid staff tombstones", "Invalid staff row",
// "Invalid scoped staff row", "Invalid staff permissions", "Owner PIN
// unavailable", "Unambiguous active owner required").
ShopStaff verifiedRosterOwner(const std::optional<nlohmann::ordered_json>& roster, const std::string& shopCode,
                              const Clock& clock);

}  // namespace tamberlo

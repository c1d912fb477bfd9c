#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/time/date_time.hpp"
#include "services/returns/return_database.hpp"

namespace tamberlo {

// The shop documents returns and shared stock read and write together.
std::string shopSalesPath(const std::string& storeId);
std::string productPatchesPath(const std::string& storeId);

// The object under `key` of a document; empty when either is missing.
nlohmann::ordered_json objectField(const std::optional<nlohmann::ordered_json>& document, const char* key);
// Whether the record's "storeId" text names the shop (normal form).
bool ownedByShop(const nlohmann::ordered_json& record, const std::string& shop);
// Merges the whole patch map into the shop's patches document.
void writeProductPatches(ReturnTransaction& transaction, const std::string& shop, const nlohmann::ordered_json& patches,
                         const DateTime& now);

}  // namespace tamberlo

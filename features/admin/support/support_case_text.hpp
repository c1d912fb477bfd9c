#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tamberlo {

// Category and status keys with their labels, in the page's order.
const std::vector<std::pair<std::string, QString>>& supportCategories();
const std::vector<std::pair<std::string, QString>>& supportStatuses();
QString supportCategoryLabel(const std::string& key);
QString supportStatusLabel(const std::string& key);
// "รอส่งจากเครื่อง" while pending, else the status's label ("รออัปเดต" unknown).
QString supportCaseLabel(const nlohmann::ordered_json& item);
// An ISO-8601 instant in shop time with the Buddhist year: "5/1/2569 10:04";
// empty when it does not parse.
QString supportWhen(const std::string& iso);
// Cases passing the filter (none: all; "pending"; a status key) whose
// title and detail hold the search text, in any letter case.
std::vector<nlohmann::ordered_json> filterSupportCases(const std::vector<nlohmann::ordered_json>& items,
                                                       const std::optional<std::string>& filter, const QString& search);

}  // namespace tamberlo

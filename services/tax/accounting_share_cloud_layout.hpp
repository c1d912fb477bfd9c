#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "domain/models/accounting/accounting_share.hpp"

namespace tamberlo {

// A share as cloud documents: its own document "accountingShares/{token}",
// under the safe payload size, and, when its sealed texts do not fit there,
// numbered part documents "accountingShareParts/{token}-{n}" that hold them
// in pieces. The share document then carries "cloudParts": the count.
struct AccountingShareCloudLayout {
  static constexpr const char* kCollection = "accountingShares";
  static constexpr const char* kPartsCollection = "accountingShareParts";
  // Characters of sealed (Base64) text per part document.
  static constexpr size_t kPartChars = 600000;

  nlohmann::ordered_json share;
  std::vector<nlohmann::ordered_json> parts;

  // The share's JSON with cloudPublished true, laid out in documents.
  static AccountingShareCloudLayout of(const AccountingShare& share, size_t partChars = kPartChars);
  // The part documents the share needs; 0 when it fits in its own.
  static size_t partsNeeded(const AccountingShare& share, size_t partChars = kPartChars);
  static std::string sharePath(const std::string& token);
  static std::string partPath(const std::string& token, size_t index);
  // The part count a share document names; 0 without one.
  static size_t partCount(const nlohmann::ordered_json& shareDocument);
  // The share document with the parts' texts put back; throws
  // std::runtime_error when a part is missing or of another share.
  static nlohmann::ordered_json assemble(nlohmann::ordered_json shareDocument,
                                         const std::vector<nlohmann::ordered_json>& parts);
};

}  // namespace tamberlo

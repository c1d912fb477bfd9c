#pragma once

#include <optional>
#include <string>

#include "services/catalog/central/catalog_contribution.hpp"

namespace tamberlo {

// What one contribution sends to the central catalogue: eight texts, in
// this order, also the order of the document's fields.
struct CentralSubmission {
  std::string barcode;
  std::string name;
  std::string category;
  std::string unit;
  std::string imageUrl;
  std::string shopId;
  std::string shopName;
  std::string source;

  bool operator==(const CentralSubmission&) const = default;
};

// None for the demo shop, a barcode outside [0-9A-Za-z._-]{3,64} or an empty
// name. Texts are trimmed and cut (in UTF-16 units); a photo other than a
// small data image or an https address is sent empty.
std::optional<CentralSubmission> centralSubmission(const CatalogContribution& contribution);
// The compact JSON text of the submission: only the quotation mark, the
// reverse solidus and control characters escaped, Thai written as itself.
std::string centralSubmissionText(const CentralSubmission& submission);
// Lower-case hex SHA-256 of that text: the document id and the sent mark.
std::string centralSubmissionId(const CentralSubmission& submission);

// Texts cut to their first `units` UTF-16 code units; a character that
// would be split is left out whole.
std::string cutUtf16(const std::string& text, size_t units);
size_t utf16Length(const std::string& text);

}  // namespace tamberlo

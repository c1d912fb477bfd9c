/*
 * Splits a share between one cloud document and numbered part documents, and joins them again.
 * Writing goes through of, which asks partsNeeded whether the texts must leave the share document
 * and cuts them up if so. Reading goes the other way: partCount says how many parts to fetch, and
 * assemble appends their texts to the emptied fields. Both directions rely on one running index
 * across the three fields.
 */
#include "services/tax/accounting_share_cloud_layout.hpp"

#include <stdexcept>

#include "services/cloud_sync/ensure_cloud_payload_fits.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kShareTextFields[] = {"salesReceiptsCsv", "salesLinesCsv", "purchaseTaxCsv"};

}  // namespace

std::string AccountingShareCloudLayout::sharePath(const std::string& token) {
  return std::string(kCollection) + "/" + token;
}

std::string AccountingShareCloudLayout::partPath(const std::string& token, size_t index) {
  return std::string(kPartsCollection) + "/" + token + "-" + std::to_string(index);
}

size_t AccountingShareCloudLayout::partsNeeded(const AccountingShare& share, size_t partChars) {
  AccountingShare frame = share;
  frame.salesReceiptsCsv = {};
  frame.salesLinesCsv = {};
  frame.purchaseTaxCsv = {};
  // Sealed texts are Base64: JSON writes them without escapes.
  const size_t texts = share.salesReceiptsCsv.size() + share.salesLinesCsv.size() + share.purchaseTaxCsv.size();
  // The frame is measured as of writes it, with cloudPublished true, and the text sizes are added
  // instead of dumping megabytes of JSON.
  if (frame.copyWith(true).toJson().dump().size() + texts <= kSafeCloudPayloadBytes) return 0;
  size_t parts = 0;
  for (const ImmutableText* text : {&share.salesReceiptsCsv, &share.salesLinesCsv, &share.purchaseTaxCsv}) {
    // Rounds up per text, as a part holds text of one field only: 1,300,000 characters at 600,000
    // per part give 3, and an empty text gives 0.
    parts += (text->size() + partChars - 1) / partChars;
  }
  return parts;
}

AccountingShareCloudLayout AccountingShareCloudLayout::of(const AccountingShare& share, size_t partChars) {
  AccountingShareCloudLayout layout;
  layout.share = share.copyWith(true).toJson();
  if (partsNeeded(share, partChars) == 0) return layout;
  for (const char* field : kShareTextFields) {
    const std::string text = layout.share[field].get<std::string>();
    // The key stays with an empty string, because assemble appends to it in place.
    layout.share[field] = "";
    for (size_t at = 0; at < text.size(); at += partChars) {
      // The index is the count before this push and runs on across fields: with three receipt
      // parts (0 to 2), the first lines part gets 3.
      layout.parts.push_back(Json{{"token", share.token},
                                  {"storeId", share.storeId},
                                  {"index", layout.parts.size()},
                                  {"field", field},
                                  {"text", text.substr(at, partChars)}});
    }
  }
  layout.share["cloudParts"] = layout.parts.size();
  ensureCloudPayloadFits(layout.share);
  return layout;
}

size_t AccountingShareCloudLayout::partCount(const Json& shareDocument) {
  auto it = shareDocument.find("cloudParts");
  // A count that is absent, not an integer or negative reads as 0, so the share is taken as whole
  // in its own document.
  if (it == shareDocument.end() || !it->is_number_integer() || it->get<int64_t>() < 0) return 0;
  return static_cast<size_t>(it->get<int64_t>());
}

Json AccountingShareCloudLayout::assemble(Json shareDocument, const std::vector<Json>& parts) {
  const std::string token = shareDocument.value("token", "");
  for (size_t i = 0; i < parts.size(); ++i) {
    const Json& part = parts[i];
    const std::string field = part.value("field", "");
    const bool known = field == kShareTextFields[0] || field == kShareTextFields[1] || field == kShareTextFields[2];
    if (!part.is_object() || part.value("token", "") != token ||
        part.value("index", int64_t(-1)) != static_cast<int64_t>(i) || !known || !part.contains("text") ||
        !part["text"].is_string()) {
      throw std::runtime_error("share part " + std::to_string(i) + " does not belong to the share");
    }
    shareDocument[field].get_ref<std::string&>() += part["text"].get_ref<const std::string&>();
  }
  // Without the count, the result has the same form as a share that fitted in one document.
  shareDocument.erase("cloudParts");
  return shareDocument;
}

}  // namespace tamberlo

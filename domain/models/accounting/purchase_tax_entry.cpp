/*
 * Converts purchase tax entries to and from JSON, makes patched copies and hashes them. The three
 * amounts are carried as independent values: none is computed from another, and the credit note
 * flag does not change their sign.
 */
#include "domain/models/accounting/purchase_tax_entry.hpp"

#include "domain/models/common/record_hash.hpp"
#include "domain/models/common/record_json.hpp"

namespace tamberlo {

using Json = nlohmann::ordered_json;

PurchaseTaxEntry PurchaseTaxEntry::fromJson(const Json& j) {
  PurchaseTaxEntry e;
  e.id = json::readString(j, "id");
  e.storeId = json::readString(j, "storeId");
  // The one field without a fallback: a bad date fails the whole entry instead of filing it under
  // a made-up day.
  e.invoiceDate = json::requireDate(j, "invoiceDate");
  e.supplierName = json::readString(j, "supplierName");
  e.supplierTaxId = json::readString(j, "supplierTaxId");
  e.invoiceNo = json::readString(j, "invoiceNo");
  e.branchCode = json::readString(j, "branchCode");
  e.description = json::readString(j, "description");
  e.amountExVat = json::readDouble(j, "amountExVat", 0);
  e.vatAmount = json::readDouble(j, "vatAmount", 0);
  e.amountNonVat = json::readDouble(j, "amountNonVat", 0);
  e.isCreditNote = json::trueOnly(j, "isCreditNote");
  e.note = json::readString(j, "note");
  e.createdAt = json::optDateTextTolerant(j, "createdAt");
  return e;
}

Json PurchaseTaxEntry::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  out["storeId"] = storeId;
  out["supplierName"] = supplierName;
  out["supplierTaxId"] = supplierTaxId;
  out["invoiceNo"] = invoiceNo;
  out["branchCode"] = branchCode;
  out["description"] = description;
  out["note"] = note;
  json::putFinite(out, "amountExVat", amountExVat);
  json::putFinite(out, "vatAmount", vatAmount);
  json::putFinite(out, "amountNonVat", amountNonVat);
  out["invoiceDate"] = json::dateText(invoiceDate);
  // An unset time is written as an explicit null, so the key is present either way. Both branches
  // are Json because the conditional operator needs a common type.
  out["createdAt"] = createdAt ? Json(json::dateText(*createdAt)) : Json(nullptr);
  out["isCreditNote"] = isCreditNote;
  return out;
}

PurchaseTaxEntry PurchaseTaxEntry::copyWith(const Patch& p) const {
  PurchaseTaxEntry e = *this;
  // An unset patch field keeps the current value, while a set one wins even if it is empty or
  // zero: a note of "" clears the note, and a vatAmount of 0 replaces 7.
  e.invoiceDate = p.invoiceDate.value_or(invoiceDate);
  e.supplierName = p.supplierName.value_or(supplierName);
  e.supplierTaxId = p.supplierTaxId.value_or(supplierTaxId);
  e.invoiceNo = p.invoiceNo.value_or(invoiceNo);
  e.branchCode = p.branchCode.value_or(branchCode);
  e.description = p.description.value_or(description);
  e.amountExVat = p.amountExVat.value_or(amountExVat);
  e.vatAmount = p.vatAmount.value_or(vatAmount);
  e.amountNonVat = p.amountNonVat.value_or(amountNonVat);
  e.isCreditNote = p.isCreditNote.value_or(isCreditNote);
  e.note = p.note.value_or(note);
  return e;
}

std::size_t PurchaseTaxEntry::hash() const {
  // Covers every field that the defaulted operator== compares. A new field joins the comparison by
  // itself but has to be added here by hand.
  return hashOf(id, storeId, invoiceDate, supplierName, supplierTaxId, invoiceNo, branchCode, description, amountExVat,
                vatAmount, amountNonVat, isCreditNote, note, createdAt);
}

}  // namespace tamberlo

#pragma once

#include <cstddef>

#include "platform/cloud/cloud_path.hpp"
#include "platform/cloud/cloud_value.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// The largest document the cloud stores, in the cloud's own size measure.
inline constexpr size_t kMaxDocumentBytes = 1048576;

// What the data of a document becomes under each kind of write; `serverTime`
// replaces every server-time sentinel.

// A set: `data` replaces the document, or with `merge` is merged into
// `existing` (maps deeply; arrays and other values replaced).
CloudMap appliedSet(const CloudMap* existing, const CloudMap& data, bool merge, const DateTime& serverTime);
// An update of an existing document: each key of `fields` is a field path
// whose value replaces what it names, making the maps on its way.
CloudMap appliedUpdate(const CloudMap& existing, const CloudMap& fields, const DateTime& serverTime);

// The document's size as the cloud counts it: its name, each field name and
// value (texts by UTF-8 bytes plus one, numbers and times 8, …) and a fixed
// overhead.
size_t documentSize(const DocumentPath& path, const CloudMap& data);
// Throws CloudException invalid-argument (its text holds "maximum size")
// when the document is larger than kMaxDocumentBytes.
void checkDocumentSize(const DocumentPath& path, const CloudMap& data);

}  // namespace tamberlo

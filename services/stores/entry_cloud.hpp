#pragma once

#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/async/future.hpp"
#include "platform/state/subscription.hpp"

namespace tamberlo {

// A revisioned entry store's cloud document: {storeId, schema, entries,
// updatedAt}. Entry maps are JSON objects from id to entry.
class EntryCloud {
 public:
  virtual ~EntryCloud() = default;
  // Lays the pending entries over the document in one transaction and
  // answers the entries now stored.
  virtual Future<nlohmann::ordered_json> push(const std::string& shop, nlohmann::ordered_json pending) = 0;
  // The document's entries; empty when it has none.
  virtual Future<nlohmann::ordered_json> pull(const std::string& shop) = 0;
  // Server states of the document without local writes, as entry maps.
  virtual Subscription watch(const std::string& shop, std::function<void(const nlohmann::ordered_json&)> onEntries,
                             std::function<void(std::exception_ptr)> onError) = 0;
};

}  // namespace tamberlo

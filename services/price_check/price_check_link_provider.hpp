#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/state/state_holder.hpp"
#include "services/price_check/price_check_store.hpp"

namespace tamberlo {

// Each shop's price-check link as PriceCheckStore::load gives it, loaded at
// the first ask and kept until a page refreshes it (after publishing or
// switching the page on or off). Every load gives a new link object, which
// is how watchers tell a fresh link from the one they saw.
class PriceCheckLinkProvider {
 public:
  using Link = std::shared_ptr<const PriceCheckLink>;

  explicit PriceCheckLinkProvider(PriceCheckStore& store) : store_(store) {}

  // The shop's loaded link: null while it loads, after a failed load, or when
  // the shop has none.
  StateHolder<Link>& linkOf(const std::string& shopId);
  // The shop's current load, started when there is none.
  Future<std::optional<PriceCheckLink>> load(const std::string& shopId);
  // Loads the shop's link again.
  Future<std::optional<PriceCheckLink>> refresh(const std::string& shopId);

 private:
  struct Entry {
    StateHolder<Link> link;
    std::optional<Future<std::optional<PriceCheckLink>>> loading;
    uint64_t generation = 0;
  };
  std::shared_ptr<Entry> entryOf(const std::string& shopId);
  Future<std::optional<PriceCheckLink>> start(const std::shared_ptr<Entry>& entry, const std::string& shopId);

  PriceCheckStore& store_;
  std::unordered_map<std::string, std::shared_ptr<Entry>> entries_;
};

}  // namespace tamberlo

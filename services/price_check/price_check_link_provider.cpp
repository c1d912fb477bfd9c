/*
 * Caches one entry per shop, holding the link to watch, the latest load and a generation number.
 * linkOf and load start a load only when the entry has none, refresh starts one regardless, and
 * the link is set when the newest load completes.
 */
#include "services/price_check/price_check_link_provider.hpp"

namespace tamberlo {

std::shared_ptr<PriceCheckLinkProvider::Entry> PriceCheckLinkProvider::entryOf(const std::string& shopId) {
  std::shared_ptr<Entry>& entry = entries_[shopId];
  if (!entry) entry = std::make_shared<Entry>();
  return entry;
}

Future<std::optional<PriceCheckLink>> PriceCheckLinkProvider::start(const std::shared_ptr<Entry>& entry,
                                                                    const std::string& shopId) {
  // If loads 1 and 2 overlap, the entry is at 2 and the result of load 1 is dropped, even when it
  // comes last.
  const uint64_t generation = ++entry->generation;
  Future<std::optional<PriceCheckLink>> loading = store_.load(shopId);
  entry->loading = loading;
  // Weak, since the entry keeps the future, and a strong pointer in its callback could keep the
  // entry alive through itself.
  std::weak_ptr<Entry> weak = entry;
  loading.onComplete([weak, generation](const Future<std::optional<PriceCheckLink>>& done) {
    const std::shared_ptr<Entry> alive = weak.lock();
    // A later refresh owns the entry now.
    if (!alive || alive->generation != generation) return;
    const bool found = !done.hasError() && done.get().has_value();
    alive->link.set(found ? std::make_shared<const PriceCheckLink>(*done.get()) : nullptr);
  });
  return loading;
}

StateHolder<PriceCheckLinkProvider::Link>& PriceCheckLinkProvider::linkOf(const std::string& shopId) {
  const std::shared_ptr<Entry> entry = entryOf(shopId);
  // A finished load still counts, even a failed one, so only refresh tries again.
  if (!entry->loading) start(entry, shopId);
  // The reference stays valid because entries_ also owns the entry and nothing here erases it.
  return entry->link;
}

Future<std::optional<PriceCheckLink>> PriceCheckLinkProvider::load(const std::string& shopId) {
  const std::shared_ptr<Entry> entry = entryOf(shopId);
  return entry->loading ? *entry->loading : start(entry, shopId);
}

Future<std::optional<PriceCheckLink>> PriceCheckLinkProvider::refresh(const std::string& shopId) {
  return start(entryOf(shopId), shopId);
}

}  // namespace tamberlo

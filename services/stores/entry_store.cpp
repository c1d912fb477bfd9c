/*
 * Holds one shop's entries in memory and on the device, and keeps them in step with the cloud.
 * entries_ is what is shown and pending_ what the cloud has not yet confirmed; a change goes into
 * both, is persisted, then is pushed until pending_ is empty. Cloud states from a push, a pull or
 * the watch all pass through adoptCloud, which lays pending_ over them. hydrate must succeed
 * before changes are accepted, and a demo shop stays on the device. Long-running coroutines hold a
 * shared pointer to the store, while the timer and the watch hold weak ones.
 */
#include "services/stores/entry_store.hpp"

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {

using Json = nlohmann::ordered_json;

std::shared_ptr<EntryStore> EntryStore::create(std::string storeId, EntryStoreConfig config,
                                               std::shared_ptr<EntryCloud> cloud, EntryStoreServices services) {
  return std::shared_ptr<EntryStore>(new EntryStore(std::move(storeId), std::move(config), std::move(cloud), services));
}

EntryStore::EntryStore(std::string storeId, EntryStoreConfig config, std::shared_ptr<EntryCloud> cloud,
                       EntryStoreServices services)
    : storeId_(normalizePhone(storeId)), config_(std::move(config)), cloud_(std::move(cloud)), services_(services) {
  // A demo id keeps its own form: its digits alone may be empty.
  if (DemoShop::isDemo(storeId)) storeId_ = storeId;
}

bool EntryStore::isDemo() const { return DemoShop::isDemo(storeId_); }

void EntryStore::notify() {
  if (!disposed_) changes_.update([](uint64_t n) { return n + 1; });
}

Subscription EntryStore::listen(std::function<void()> listener) {
  return changes_.listen([listener = std::move(listener)](uint64_t) { listener(); });
}

Future<void> EntryStore::hydrate() {
  if (!hydration_) hydration_ = load();
  return *hydration_;
}

std::vector<Json> EntryStore::items() const {
  std::vector<Json> out;
  for (const auto& [id, entry] : entries_.items()) {
    if (entry.value("deleted", false)) continue;
    // Present in every live entry: mergeEntries keeps none without it, and upsert sets it.
    out.push_back(entry[config_.kind.recordField]);
  }
  return out;
}

size_t EntryStore::pendingCount() const { return isDemo() ? 0 : pending_.size(); }

Future<void> EntryStore::load() {
  auto keep = shared_from_this();
  try {
    auto stored = services_.preferences.getString(config_.keyPrefix + storeId_);
    if (stored) {
      auto value = Json::parse(*stored);
      if (!value.is_object()) throw StateError("stored entries are not an object");
      entries_ = mergeEntries(storeId_, Json::object(), value.value("entries", Json::object()), config_.kind).entries;
      pending_ = mergeEntries(storeId_, Json::object(), value.value("pending", Json::object()), config_.kind).entries;
    }
  } catch (const std::exception&) {
    // loaded_ stays false, so upsert and remove throw this text and no later persist overwrites
    // the stored text that could not be read.
    error_ = config_.texts.readFailure;
    notify();
    co_return;
  }
  if (disposed_) co_return;
  loaded_ = true;
  notify();
  if (isDemo()) co_return;
  startWatch();
  armTimer();
  sync();
}

void EntryStore::armTimer() {
  std::weak_ptr<EntryStore> weak = weak_from_this();
  timer_ = services_.scheduler.after(kSyncInterval, [weak] {
    auto self = weak.lock();
    if (!self || self->disposed_) return;
    // The watch may have been what failed, so any standing error reopens it.
    if (self->error_) self->startWatch();
    self->sync();
    self->armTimer();
  });
}

void EntryStore::requireReady() const {
  if (!loaded_ || disposed_) throw StateError(error_.value_or(config_.texts.notReady));
}

// A clock set back does not lower the revision either: after 5000, a clock at 400 gives 5001, and
// one at 6000 gives 6000.
Json EntryStore::newEntry(const std::string& id, bool deleted) {
  // Strictly rising, so that two changes in one microsecond still differ.
  lastRevision_ = std::max(lastRevision_ + 1, services_.clock.now().microsecondsSinceEpoch());
  return {{"id", id}, {"storeId", storeId_}, {"deleted", deleted}, {"revision", std::to_string(lastRevision_)}};
}

Future<void> EntryStore::upsert(Json record) {
  auto keep = shared_from_this();
  const bool ownShop = record.is_object() && record.value("storeId", "") == storeId_;
  // The empty test is needed by itself: a record without a storeId reads as empty and would match
  // an empty store id.
  if (storeId_.empty() || !ownShop) throw InvalidArgumentError(config_.texts.wrongShop);
  co_await hydrate();
  requireReady();
  const std::string id = record.value("id", "");
  auto entry = newEntry(id, false);
  entry[config_.kind.recordField] = record;
  co_await storeEntry(id, std::move(entry));
}

Future<void> EntryStore::remove(std::string id) {
  auto keep = shared_from_this();
  co_await hydrate();
  requireReady();
  if (!entries_.contains(id)) co_return;
  // Leaves a deletion marker instead of erasing, so the push can carry the removal to the cloud.
  co_await storeEntry(id, newEntry(id, true));
}

namespace {

// Puts back what an id held before a change the device did not keep, unless
// a later change of the id has replaced it since.
void restoreUnkeptEntry(Json& entries, const std::string& id, const Json& tried, const std::optional<Json>& before) {
  // The revision tells whose entry is there: if change 1001 is refused after 1002 took the id,
  // 1002 stays.
  if (!entries.contains(id) || entries[id]["revision"] != tried["revision"]) return;
  if (before) {
    entries[id] = *before;
  } else {
    entries.erase(id);
  }
}

std::optional<Json> storedEntryOf(const Json& entries, const std::string& id) {
  return entries.contains(id) ? std::optional(entries[id]) : std::nullopt;
}

}  // namespace

// Listeners hear of a change once the device holds it; a refused write
// leaves the records as they were.
Future<void> EntryStore::storeEntry(std::string id, Json entry) {
  auto keep = shared_from_this();
  const std::optional<Json> before = storedEntryOf(entries_, id);
  const std::optional<Json> pendingBefore = storedEntryOf(pending_, id);
  // Set before the write because persist serializes both maps as they stand.
  entries_[id] = entry;
  pending_[id] = entry;
  std::exception_ptr refused;
  try {
    co_await persist();
  } catch (...) {
    refused = std::current_exception();
  }
  if (refused) {
    restoreUnkeptEntry(entries_, id, entry, before);
    restoreUnkeptEntry(pending_, id, entry, pendingBefore);
    notify();
    std::rethrow_exception(refused);
  }
  notify();
  sync();
}

Future<void> EntryStore::persist() {
  const std::string key = config_.keyPrefix + storeId_;
  // Taken at the call, so the write holds the state the caller just set, even if the maps change
  // before it runs.
  const std::string text = Json{{"entries", entries_}, {"pending", pending_}}.dump();
  auto& services = services_;
  const std::string refused =
      config_.texts.localWriteRefused.empty() ? config_.texts.localWrite : config_.texts.localWriteRefused;
  return writes_.run<void>([&services, key, text, refused]() -> Future<void> {
    return deletionGuardedSetString(services.fence, services.preferences, key, text).then([refused](bool written) {
      if (!written) throw StateError(refused);
    });
  });
}

void EntryStore::clearError() {
  // Unreadable cloud entries outlast a successful sync, so their text takes the place of the
  // cleared error.
  error_ = cloudUnreadable_ ? std::optional(config_.texts.unreadableCloud) : std::nullopt;
}

void EntryStore::adoptCloud(const Json& cloudEntries) {
  // Unsent changes go on top, so a server state that predates them does not undo them. An id in
  // neither the cloud's entries nor pending_ goes away. Callers have to notify and persist.
  auto merged = mergeEntries(storeId_, cloudEntries, pending_, config_.kind);
  for (const auto& [id, entry] : merged.unreadable.items()) {
    services_.logger.debug("entry store skipped an unreadable cloud entry: " + id);
    // The device's own copy stays shown until the cloud's reads again.
    auto own = entries_.find(id);
    if (own != entries_.end()) merged.entries[id] = *own;
  }
  cloudUnreadable_ = !merged.unreadable.empty();
  entries_ = std::move(merged.entries);
}

Future<void> EntryStore::sync() {
  // A run in progress needs no second one, since its loop picks up what was added to pending_. The
  // future is then done at once, so awaiting sync does not prove that the push ended.
  if (isDemo() || !loaded_ || disposed_ || syncing_ || storeId_.empty() || pending_.empty()) {
    return Future<void>::done();
  }
  return syncNow();
}

Future<void> EntryStore::syncNow() {
  auto keep = shared_from_this();
  syncing_ = true;
  try {
    while (!pending_.empty() && !disposed_) {
      const Json sent = pending_;
      const Json cloudEntries = co_await cloud_->push(storeId_, sent);
      // The sent entries are still pending in the device's stored text here, so the next load
      // sends them again.
      if (disposed_) {
        syncing_ = false;
        co_return;
      }
      for (const auto& [id, entry] : sent.items()) {
        // Only what was sent is confirmed. If 1001 was sent and 1002 replaced it during the push,
        // 1002 stays pending and the loop goes round again.
        if (pending_.contains(id) && pending_[id]["revision"] == entry["revision"]) pending_.erase(id);
      }
      adoptCloud(cloudEntries);
      co_await persist();
    }
    clearError();
  } catch (...) {
    services_.logger.debug("entry store sync failed: " + errorText(std::current_exception()));
    // Covers a failed push and a failed persist alike. Since the error ends here, load and
    // storeEntry can start a sync without awaiting it.
    error_ = config_.notSyncedOf ? config_.notSyncedOf(std::current_exception()) : config_.texts.notSynced;
  }
  syncing_ = false;
  notify();
}

Future<void> EntryStore::refresh() {
  auto keep = shared_from_this();
  co_await hydrate();
  if (isDemo()) co_return;
  requireReady();
  co_await refreshNow();
  if (error_) throw StateError(*error_);
}

Future<void> EntryStore::refreshNow() {
  try {
    startWatch();
    // Pushing first lets the pull bring back the device's own changes.
    co_await sync();
    const Json cloudEntries = co_await cloud_->pull(storeId_);
    if (disposed_) co_return;
    adoptCloud(cloudEntries);
    // With changes still pending, an error the sync left stays, and refresh throws it even though
    // the pull worked.
    if (pending_.empty())
      clearError();
    else if (cloudUnreadable_)
      error_ = config_.texts.unreadableCloud;
    co_await persist();
    notify();
  } catch (...) {
    if (config_.logsRefreshFailure) {
      services_.logger.debug(config_.refreshLogPrefix + errorText(std::current_exception()));
    }
    error_ =
        config_.refreshFailureOf ? config_.refreshFailureOf(std::current_exception()) : config_.texts.refreshFailure;
    notify();
  }
}

void EntryStore::startWatch() {
  if (isDemo() || disposed_ || storeId_.empty()) return;
  watch_.cancel();
  std::weak_ptr<EntryStore> weak = weak_from_this();
  watch_ = cloud_->watch(
      storeId_,
      [weak](const Json& cloudEntries) {
        auto self = weak.lock();
        if (!self || self->disposed_) return;
        self->adoptCloud(cloudEntries);
        self->clearError();
        self->notify();
        // The callback does not wait for the write, so listeners hear of the new entries first and
        // a failed write is reported afterwards.
        self->persist().onComplete([weak](const Future<void>& written) {
          auto again = weak.lock();
          if (!again || !written.hasError()) return;
          again->error_ = again->config_.texts.localWrite;
          again->notify();
        });
      },
      [weak](std::exception_ptr) {
        auto self = weak.lock();
        if (!self || self->disposed_) return;
        self->error_ = self->config_.texts.watchFailure;
        self->notify();
      });
}

void EntryStore::dispose() {
  // The flag silences notify and ends a running sync loop, which the cancels below do not reach.
  disposed_ = true;
  watch_.cancel();
  timer_.cancel();
}

}  // namespace tamberlo

/*
 * Reads and writes single texts in the preferences store, sending each write through the
 * account-deletion fence first. The plain write, the write with removals and the staged write
 * differ in how the text reaches storage, but each reports a store that does not confirm as
 * StateError and a fenced shop as "store_deleted". Reads and removals go straight to the
 * preferences.
 */
#include "core/storage/durable_text_store.hpp"

#include <utility>

#include "core/shell_errors.hpp"
#include "core/storage/account_deletion_exception.hpp"
#include "core/storage/deletion_guarded_strings.hpp"

namespace tamberlo {

namespace {

const std::string kLocalTextNotSaved = "บันทึกข้อมูลในเครื่องไม่สำเร็จ";

}  // namespace

Future<std::optional<std::string>> DurableTextStore::readDurableText(const std::string& key) {
  return Future<std::optional<std::string>>::value(preferences_.getString(key));
}

Future<std::shared_ptr<const std::string>> DurableTextStore::readLargeDurableText(const std::string& key) {
  return Future<std::shared_ptr<const std::string>>::value(preferences_.getSharedString(key));
}

Future<void> DurableTextStore::writeDurableText(std::string key, std::string value) {
  return deletionGuardedSetString(fence_, preferences_, std::move(key), std::move(value)).then([](bool saved) {
    if (!saved) throw StateError(kLocalTextNotSaved);
  });
}

Future<void> DurableTextStore::writeDurableText(Scheduler& scheduler, std::string key, std::string value,
                                                std::vector<std::string> removals) {
  // The fence commits once; the removals move with it, not copied on the
  // loop (an import's are a key for each of its products).
  CommitStrings commit = [&preferences = preferences_, &scheduler, removals = std::move(removals)](
                             std::vector<std::pair<std::string, std::string>> batch) mutable {
    // Runs only when the fence lets the text through: for a refused text the batch is empty,
    // commit is not called and the removals do not happen either.
    return preferences.commitStrings(scheduler, std::move(batch), std::exchange(removals, {}));
  };
  // Moved in: an initializer list would copy a text of tens of megabytes.
  std::vector<std::pair<std::string, std::string>> entries;
  entries.emplace_back(std::move(key), std::move(value));
  const std::vector<bool> refused =
      co_await deletionGuardedCommitStrings(fence_, std::move(commit), std::move(entries), kLocalTextNotSaved);
  // A refusal does not show as a failed commit, since an empty batch counts as written; the flag
  // of the single entry is the only sign of it.
  if (refused.front()) throw AccountDeletionException("store_deleted");
}

Future<void> DurableTextStore::stageDurableText(std::string key, std::string value) {
  std::function<Future<bool>(std::string)> stage = [&preferences = preferences_, key](std::string text) {
    return Future<bool>::value(preferences.stage(key, std::move(text)));
  };
  return fence_.guardedText<bool>(key, std::move(value), std::move(stage)).then([](bool staged) {
    if (!staged) throw StateError(kLocalTextNotSaved);
  });
}

Future<void> DurableTextStore::removeDurableText(const std::string& key) {
  if (!preferences_.remove(key)) return Future<void>::failed(StateError("ลบข้อมูลในเครื่องไม่สำเร็จ"));
  return Future<void>::done();
}

// Not a coroutine, so a throwing reload is caught and handed over in the future; otherwise it
// would reach the caller before there was a future to await.
Future<std::optional<std::string>> DurableTextStore::peekDurableText(const std::string& key) {
  try {
    preferences_.reload();
  } catch (...) {
    return Future<std::optional<std::string>>::error(std::current_exception());
  }
  return readDurableText(key);
}

}  // namespace tamberlo

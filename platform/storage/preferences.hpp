#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/storage/preference_value.hpp"

namespace tamberlo {

// The device's key-value store. Every write answers true only once the value
// is durable; false means nothing changed. A value read with the wrong typed
// getter answers nullopt.
class Preferences {
 public:
  virtual ~Preferences() = default;

  virtual std::optional<std::string> getString(std::string_view key) const = 0;
  // The stored text itself, shared and never changed (a later write stores
  // a new one); null when there is none.
  virtual std::shared_ptr<const std::string> getSharedString(std::string_view key) const;
  virtual std::optional<bool> getBool(std::string_view key) const = 0;
  virtual std::optional<int64_t> getInt(std::string_view key) const = 0;
  virtual std::optional<double> getDouble(std::string_view key) const = 0;
  virtual std::optional<std::vector<std::string>> getStringList(std::string_view key) const = 0;

  virtual bool setString(std::string_view key, std::string_view value) = 0;
  virtual bool setBool(std::string_view key, bool value) = 0;
  virtual bool setInt(std::string_view key, int64_t value) = 0;
  virtual bool setDouble(std::string_view key, double value) = 0;
  virtual bool setStringList(std::string_view key, const std::vector<std::string>& value) = 0;
  // Stores every text at once or none of them.
  virtual bool setStrings(const std::vector<std::pair<std::string, std::string>>& entries) = 0;

  virtual bool remove(std::string_view key) = 0;
  virtual bool containsKey(std::string_view key) const = 0;
  // Every key, in the store's order.
  virtual std::vector<std::string> keys() const = 0;

  // The keys that start with `prefix`, in the store's order.
  virtual std::vector<std::string> keysWithPrefix(std::string_view prefix) const;
  // The keys whose value is not a text (a flag, a number, a list), in the
  // store's order: what text scans and pages leave out.
  virtual std::vector<std::string> keysOfOtherTypes() const;
  // The same keys read by a scan that may run on a worker thread while the
  // store goes on being used; it answers nullopt when it could not read.
  // None from a store that cannot be read so: ask keysOfOtherTypes.
  using KeyScan = std::function<std::optional<std::vector<std::string>>()>;
  virtual std::optional<KeyScan> keysOfOtherTypesScan() const;
  // The texts under keys that start with `prefix`, in the store's order, a
  // page at a time: start `from` 0, then pass each page's `next`; an empty
  // page is past the last. Values of other types are left out.
  struct TextPage {
    std::vector<std::pair<std::string, std::string>> entries;
    int64_t next = 0;
  };
  virtual TextPage stringsWithPrefix(std::string_view prefix, int64_t from, size_t limit) const;
  // A scan hands `visit` its texts in store order, each valid during the
  // call only, and answers false when it could not read.
  using TextVisitor = std::function<void(std::string_view key, std::string_view text)>;
  using TextScan = std::function<bool(const TextVisitor& visit)>;
  // Up to `parts` scans of the texts under `prefix` stored after the cursor
  // `from`; the parts in turn cover them all, in store order, and each may
  // run on a worker thread while the store goes on being used on its own,
  // so a large collection is read and decoded off the loop without a copy.
  // None from a store that cannot be read so: read it a page at a time.
  virtual std::vector<TextScan> textScans(std::string_view prefix, int64_t from, size_t parts) const;
  // Re-reads what other writers (another process) stored.
  virtual void reload() = 0;

  // Stores the texts and removes the keys, answering true once that is
  // durable, false when nothing changed. A store whose commit would hold
  // the loop (a file synced to disk) commits on a worker thread and answers
  // through the scheduler; the others answer at once.
  virtual Future<bool> commitStrings(Scheduler& scheduler, std::vector<std::pair<std::string, std::string>> entries,
                                     std::vector<std::string> removals);
  // As commitStrings, for values of every type, each stored as its own type
  // (an int read back by getInt).
  virtual Future<bool> commitValues(Scheduler& scheduler, std::vector<std::pair<std::string, PreferenceValue>> entries,
                                    std::vector<std::string> removals);

  // Holds a value that goes to storage in the transaction of this store's
  // next write, whatever writes it, so that nothing written later is ever
  // durable without it; reads see it at once. False when the store takes
  // no writes. A store whose writes cost little stores it at once.
  virtual bool stage(std::string_view key, PreferenceValue value);
  // As stage, for a text that replaces `over`, the text the caller read
  // under the key: it is stored only while storage still holds `over`. Once
  // another writer changed or removed the key it is dropped (at the reload
  // that finds it, or by the write that would store it), and the key keeps
  // what the other writer left.
  virtual bool stageOver(std::string_view key, std::string text, std::string over);
  // Stores what waits now; false when storage refused it (it still waits).
  virtual bool commitStaged() { return true; }
  virtual bool hasStaged() const { return false; }
};

}  // namespace tamberlo

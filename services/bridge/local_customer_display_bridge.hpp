#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/durable_text_store.hpp"
#include "core/storage/serial_chain.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/channel/method_channels.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/event_stream.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/bridge/customer_display_commit.hpp"
#include "services/bridge/customer_display_snapshot.hpp"
#include "services/bridge/customer_display_topup_reply.hpp"

namespace tamberlo {

// Carries the till's snapshots to the customer display and the customer's
// replies back. In this process snapshots reach the listeners of
// snapshots() at once; a display in another process shares the preferences
// store, where the last snapshot and the last reply each have a key that
// every bridge re-reads every 800 ms and whenever the sync channel asks.
class LocalCustomerDisplayBridge {
 public:
  // Shows the stored snapshot at once, then polls.
  LocalCustomerDisplayBridge(Preferences& preferences, AccountDeletionLocalFence& fence, Scheduler& scheduler,
                             const Clock& clock, Logger& logger, MethodChannels& channels);
  ~LocalCustomerDisplayBridge();
  LocalCustomerDisplayBridge(const LocalCustomerDisplayBridge&) = delete;
  LocalCustomerDisplayBridge& operator=(const LocalCustomerDisplayBridge&) = delete;

  // The last snapshot pushed or read; the idle one at first.
  const CustomerDisplaySnapshot& current() const { return *current_; }
  // Never throws: listeners hear it before this returns; the stored copy is
  // written in the background and a failure only logged. Writes land in
  // push order, and one that waits is replaced by a newer push.
  void pushLean(CustomerDisplaySnapshot snapshot);
  // The snapshot and the text another store's commit stores it with.
  CustomerDisplayCommit encodeForCommit(CustomerDisplaySnapshot snapshot) const;
  // Shows it once its commit has landed, as pushLean does, writing it again
  // only when the store does not hold it as the newest of this bridge.
  void showCommitted(CustomerDisplayCommit committed);
  EventStream<CustomerDisplaySnapshot>& snapshots() { return snapshots_; }
  // A reply may be waiting: told on a later turn of the loop.
  EventStream<>& replySignals() { return *replySignals_; }
  // Stops polling; nothing is told any more. Pushes still persist.
  void dispose();

  // The customer's side. Input that breaks a field's rule writes nothing.
  Future<void> submitMemberPhone(const std::string& phone);
  Future<void> submitConsentReply(bool accepted);
  Future<void> submitTopupReply(const std::string& network, const std::string& phone, double amount);
  // Fails when the store refuses the write.
  Future<void> submitTransferReply(const std::string& field, const std::string& requestId, const std::string& value);

  // The till's side: a matching reply is removed and answered; anything
  // else answers none.
  Future<std::optional<std::string>> consumeMemberPhoneReply();
  Future<std::optional<bool>> consumeConsentReply();
  Future<std::optional<CustomerDisplayTopupReply>> consumeTopupReply();
  // Removes any transfer reply, answering only the one for this request and
  // field; fails when the store cannot be read.
  Future<std::optional<std::string>> consumeTransferReply(const std::string& field, const std::string& requestId);

  // Tells a window host that a shared key changed; never throws.
  void notifyCustomerDisplayWrite(const std::string& key, const std::string& value);
  // The host's "pull" and "notify" run the callback; replaces an earlier one.
  void listenExternalCustomerDisplayWrites(std::function<void()> callback);

 private:
  void schedulePoll();
  void hydrate();
  void pullExternal();
  void adopt(const std::optional<std::string>& text);
  void finishPull();
  // The listeners hear it at once.
  void show(std::shared_ptr<const CustomerDisplaySnapshot> snapshot);
  void persist(std::shared_ptr<const CustomerDisplaySnapshot> snapshot);
  bool holdsAsNewest(const std::vector<std::pair<std::string, std::string>>& entries) const;
  // A snapshot's text ready to write, with the copies of it the write
  // keeps and tells the host, all made where it is encoded.
  struct EncodedSnapshot {
    std::string text;
    std::string kept;
    nlohmann::ordered_json notice;
  };
  static EncodedSnapshot encodeForWrite(const CustomerDisplaySnapshot& snapshot, const Clock& pushedAt);
  Future<void> writeNewest();
  Future<void> writeText(EncodedSnapshot encoded, bool offLoop);
  // Stores what waits in the store unless another write takes it first.
  void flushStagedSoon();
  void notifyHost(nlohmann::ordered_json update);
  void writeReply(const nlohmann::ordered_json& reply);
  std::optional<nlohmann::ordered_json> readReply();
  void removeReply();
  void signalReply();
  int64_t nowMs() const { return clock_.now().millisecondsSinceEpoch(); }

  Preferences& preferences_;
  DurableTextStore durable_;
  Scheduler& scheduler_;
  const Clock& clock_;
  Logger& logger_;
  MethodChannels& channels_;

  EventStream<CustomerDisplaySnapshot> snapshots_;
  // Shared with the posted signals, which may run after the bridge is gone.
  std::shared_ptr<EventStream<>> replySignals_ = std::make_shared<EventStream<>>();
  // Shared with the write that stores it, so a snapshot carrying pictures
  // is never copied on the loop.
  std::shared_ptr<const CustomerDisplaySnapshot> current_ = std::make_shared<const CustomerDisplaySnapshot>();
  // The snapshot text last written or adopted: never adopted again.
  std::string lastText_;
  // The newest push not yet taken by a write, with its time.
  struct Unwritten {
    std::shared_ptr<const CustomerDisplaySnapshot> snapshot;
    DateTime at;
    uint64_t push = 0;
  };
  std::optional<Unwritten> unwritten_;
  // Pushes counted, and the last one whose write has ended: while they
  // differ the store holds an older snapshot of this bridge's own, which is
  // not adopted back.
  uint64_t pushes_ = 0;
  uint64_t settledPush_ = 0;
  SerialChain writes_;
  bool pulling_ = false;
  bool pullAgain_ = false;
  TimerHandle pollTimer_;
  TimerHandle flushTimer_;
  // Lets timers and channel handlers tell that the bridge is gone.
  std::shared_ptr<LocalCustomerDisplayBridge*> self_ = std::make_shared<LocalCustomerDisplayBridge*>(this);
};

}  // namespace tamberlo

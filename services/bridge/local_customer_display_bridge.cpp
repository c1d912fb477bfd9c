/*
 * Carries snapshots to the customer display and replies back from it through two preference keys,
 * one for each direction. A push is shown to listeners first, then written by a chain that keeps
 * push order; polls and host calls read the key again and adopt text written elsewhere. The
 * counters pushes_ and settledPush_, together with lastText_, keep the bridge from taking back its
 * own or older text. Replies are stored, signalled, and removed by the consumer they fit. Deferred
 * callbacks reach the bridge through a weak reference to self_, so they do nothing once it is
 * gone.
 */
#include "services/bridge/local_customer_display_bridge.hpp"

#include <charconv>

#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/async/background.hpp"
#include "services/bridge/transfer_amount_satang.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

constexpr auto kPollInterval = 800ms;
// How long a snapshot waits for another write to carry it to storage: the
// pushes of one turn (a sale's idle and thank-you screens) and the sale's
// own marks after them share one commit, well within a poll of the display.
constexpr auto kStagedFlush = 200ms;
const std::string kDisplayChannel = "tamberlo/customer_display";
const std::string kSyncChannel = "tamberlo/customer_display_sync";
const std::string kSnapshotKey(pref_keys::kCustomerDisplay);
const std::string kReplyKey(pref_keys::kCustomerDisplayReply);
// Applied both when a reply is submitted and when it is consumed.
constexpr size_t kMinPhoneDigits = 9;
// A snapshot whose pictures are this large is encoded and committed on a
// worker: its text is hundreds of kilobytes.
constexpr size_t kLoopCodecBytes = 32 * 1024;

// The logo and the QR image are added up, so two pictures of 16 KiB each already reach the limit.
bool carriesPictures(const CustomerDisplaySnapshot& snapshot) {
  size_t bytes = snapshot.shopLogoB64 ? snapshot.shopLogoB64->size() : 0;
  if (snapshot.qrImageB64) bytes += snapshot.qrImageB64->size();
  return bytes >= kLoopCodecBytes;
}

// The text at key, or "" when it is missing or not a text.
std::string replyText(const Json& reply, const char* key) {
  const auto found = reply.find(key);
  return found != reply.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A missing type reads as "", which matches none of the types asked for.
bool hasType(const Json& reply, const char* type) { return replyText(reply, "type") == type; }

size_t characterCount(std::string_view utf8) {
  size_t count = 0;
  // In UTF-8 the bytes after the first of a character have the form 10xxxxxx and are not counted:
  // the three bytes of "ก" count as one.
  for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
  return count;
}

// The limits are in bytes, which equals digits once the text is known to hold ASCII digits alone.
bool isAccountNo(std::string_view digits) { return digits.size() >= 6 && digits.size() <= 20; }
bool isAccountName(std::string_view name) {
  // The minimum looks at the trimmed name, so spaces cannot fill it up; the maximum counts the
  // text as given.
  return characterCount(trimWhitespace(name)) >= 2 && characterCount(name) <= 120;
}
bool isTransferField(const std::string& field) {
  return field == "bank" || field == "accountNo" || field == "accountName" || field == "amount";
}

// Whether a transfer field's value, cleaned as on submission, keeps its rule.
bool passesTransferRule(const std::string& field, const std::string& value) {
  if (value.empty()) return false;
  if (field == "amount") return transferAmountSatang(value).has_value();
  // The comparison refuses a value with anything but digits in it, which matters on consumption,
  // where the stored text is not cleaned first.
  if (field == "accountNo") return isAccountNo(value) && keepAsciiDigits(value) == value;
  if (field == "accountName") return isAccountName(value);
  // What is left is the bank, which only has to be non-empty.
  return true;
}

// A top-up amount stored as a number or as text; 0 when unreadable.
double topupAmount(const Json& reply) {
  const auto found = reply.find("amount");
  if (found == reply.end()) return 0;
  if (found->is_number()) return found->get<double>();
  if (!found->is_string()) return 0;
  const std::string text = trimWhitespace(found->get<std::string>());
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "50" gives 50, while "50 THB" and an empty text give 0, which
  // the caller refuses.
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

LocalCustomerDisplayBridge::LocalCustomerDisplayBridge(Preferences& preferences, AccountDeletionLocalFence& fence,
                                                       Scheduler& scheduler, const Clock& clock, Logger& logger,
                                                       MethodChannels& channels)
    : preferences_(preferences),
      durable_(preferences, fence),
      scheduler_(scheduler),
      clock_(clock),
      logger_(logger),
      channels_(channels) {
  hydrate();
  schedulePoll();
  // The callback may use this because the channel handler checks the weak reference before running
  // it.
  listenExternalCustomerDisplayWrites([this] {
    pullExternal();
    signalReply();
  });
}

LocalCustomerDisplayBridge::~LocalCustomerDisplayBridge() {
  pollTimer_.cancel();
  flushTimer_.cancel();
  // From here on the lock in any callback still waiting fails, so none of them touches the
  // destroyed bridge.
  self_.reset();
}

// Stops polling and closes both streams but leaves the flush timer running, so a staged snapshot
// can still be committed while the bridge lives.
void LocalCustomerDisplayBridge::dispose() {
  pollTimer_.cancel();
  snapshots_.close();
  replySignals_->close();
}

void LocalCustomerDisplayBridge::schedulePoll() {
  std::weak_ptr<LocalCustomerDisplayBridge*> weak = self_;
  // Each timer fires once and arms the next before it pulls, so polling goes on whatever the pull
  // meets.
  pollTimer_ = scheduler_.after(kPollInterval, [weak] {
    auto self = weak.lock();
    if (!self) return;
    (*self)->schedulePoll();
    (*self)->pullExternal();
  });
}

void LocalCustomerDisplayBridge::hydrate() {
  // The store is at hand from the start, so hydration is one pull: a
  // display started after the till shows the last snapshot at once.
  pullExternal();
}

void LocalCustomerDisplayBridge::pullExternal() {
  // A call that comes in during a pull leaves a mark instead of nesting. However many come,
  // finishPull answers them with one further pull.
  if (pulling_) {
    pullAgain_ = true;
    return;
  }
  pulling_ = true;
  try {
    // Looked at where it is kept: with the shop's logo the text is hundreds
    // of kilobytes, and every poll reads it.
    preferences_.reload();
    const std::shared_ptr<const std::string> text = preferences_.getSharedString(kSnapshotKey);
    // Compared in place; the text is copied for adopt only when it has changed.
    if (text && *text != lastText_) adopt(*text);
  } catch (...) {
    logger_.debug("customer display pull failed: " + errorText(std::current_exception()));
  }
  // Outside the try block, so a failed pull also clears pulling_; otherwise later pulls would all
  // return at once.
  finishPull();
}

void LocalCustomerDisplayBridge::adopt(const std::optional<std::string>& text) {
  // Repeats the caller's comparison and also drops an empty text, so adopt keeps its rule on its
  // own.
  if (!text || text->empty() || *text == lastText_) return;
  // The store still holds an older push of this bridge, soon overwritten.
  if (settledPush_ != pushes_) return;
  // Text that does not parse throws to pullExternal, which logs it and leaves the current snapshot
  // on show.
  const Json json = Json::parse(*text);
  if (!json.is_object()) return;
  CustomerDisplaySnapshot snapshot = CustomerDisplaySnapshot::fromJson(json);
  // Set only after decoding succeeded, so a text that could not be read is tried again on the next
  // poll.
  lastText_ = *text;
  current_ = std::make_shared<const CustomerDisplaySnapshot>(std::move(snapshot));
  // Kept alive for the listeners, whichever they push.
  const auto shown = current_;
  snapshots_.add(*shown);
}

void LocalCustomerDisplayBridge::finishPull() {
  pulling_ = false;
  // The mark is cleared before pulling again, so that a call made during the second pull can set
  // it anew.
  if (pullAgain_) {
    pullAgain_ = false;
    pullExternal();
  }
}

// Stores current_ and not its own argument: if a listener pushes B while A is being shown,
// current_ is already B, and writing A afterwards would put the older screen last.
void LocalCustomerDisplayBridge::pushLean(CustomerDisplaySnapshot snapshot) {
  show(std::make_shared<const CustomerDisplaySnapshot>(std::move(snapshot)));
  persist(current_);
}

void LocalCustomerDisplayBridge::show(std::shared_ptr<const CustomerDisplaySnapshot> snapshot) {
  current_ = std::move(snapshot);
  // Kept alive for the listeners, whichever they push; the newest is stored.
  const auto shown = current_;
  // A failing listener is logged and not passed on, so the snapshot still gets stored.
  try {
    snapshots_.add(*shown);
  } catch (const std::exception& e) {
    logger_.debug(std::string("customer display listener failed: ") + e.what());
  }
}

// First half of a shared commit: the caller stores the entries with its own data and then hands
// the result to showCommitted. Nothing is shown or counted as a push here.
CustomerDisplayCommit LocalCustomerDisplayBridge::encodeForCommit(CustomerDisplaySnapshot snapshot) const {
  CustomerDisplayCommit committed{.snapshot = std::make_shared<const CustomerDisplaySnapshot>(std::move(snapshot))};
  // With large pictures the entries stay empty, and showCommitted then takes the route of an
  // ordinary push.
  if (!carriesPictures(*committed.snapshot)) {
    committed.entries.emplace_back(kSnapshotKey, committed.snapshot->encode(clock_));
  }
  return committed;
}

// Second half, to be called after the commit has been made. It trusts the store and not the
// caller: unless the key holds exactly this text, the snapshot is written again as a push.
void LocalCustomerDisplayBridge::showCommitted(CustomerDisplayCommit committed) {
  show(committed.snapshot);
  if (!holdsAsNewest(committed.entries)) {
    persist(current_);
    return;
  }
  // Counts as a push that is settled at once, so polls may adopt other writers' text right away.
  settledPush_ = ++pushes_;
  // Remembered so that the next poll does not take this bridge's own text for news.
  lastText_ = committed.entries.front().second;
  // Last use of the entries, so the text can be moved out after the copy above.
  notifyHost(Json{{"key", kSnapshotKey}, {"value", std::move(committed.entries.front().second)}});
}

// A push of this bridge still on its way, or another writer's text since,
// leaves the store holding something else.
bool LocalCustomerDisplayBridge::holdsAsNewest(const std::vector<std::pair<std::string, std::string>>& entries) const {
  // No entries means large pictures. The other two tests find a push that is waiting or being
  // written, which would land after the commit.
  if (entries.empty() || unwritten_ || settledPush_ != pushes_) return false;
  try {
    const std::shared_ptr<const std::string> stored = preferences_.getSharedString(kSnapshotKey);
    return stored && *stored == entries.front().second;
  } catch (...) {
    // A store that cannot be read counts as not holding the text, which leads to an ordinary
    // write.
    return false;
  }
}

// Each push queues a write on the chain, so writes land in push order; a
// write takes the newest push, and the writes queued behind it find none.
void LocalCustomerDisplayBridge::persist(std::shared_ptr<const CustomerDisplaySnapshot> snapshot) {
  // Replaces a push still waiting. If pushes 2 and 3 arrive while 1 is being written, the next
  // write takes 3, the one after it finds nothing, and settledPush_ goes from 1 to 3.
  unwritten_ = Unwritten{.snapshot = std::move(snapshot), .at = clock_.now(), .push = ++pushes_};
  // The error handler may run after the bridge is gone, so it holds the logger itself and not
  // this.
  Logger& logger = logger_;
  std::weak_ptr<LocalCustomerDisplayBridge*> weak = self_;
  writes_
      .run<void>([weak] {
        const auto self = weak.lock();
        return self ? (*self)->writeNewest() : Future<void>::done();
      })
      .onError([&logger](std::exception_ptr error) {
        logger.debug("customer display persist failed: " + errorText(error));
      });
}

Future<void> LocalCustomerDisplayBridge::writeNewest() {
  if (!unwritten_) co_return;
  // Taken out before the first suspension, so a push made during this write waits in unwritten_
  // for its own turn.
  const Unwritten next = *std::exchange(unwritten_, std::nullopt);
  const std::weak_ptr<LocalCustomerDisplayBridge*> weak = self_;
  std::exception_ptr failure;
  try {
    // Stamped with the time of its push, wherever it is encoded.
    const FixedClock pushedAt(next.at);
    const bool offLoop = carriesPictures(*next.snapshot);
    // Shared, so that the texts come to the loop without a copy.
    std::shared_ptr<EncodedSnapshot> encoded;
    if (offLoop) {
      Future<std::shared_ptr<EncodedSnapshot>> encoding =
          runInBackground(scheduler_, [snapshot = next.snapshot, pushedAt] {
            return std::make_shared<EncodedSnapshot>(encodeForWrite(*snapshot, pushedAt));
          });
      encoded = co_await encoding;
      // The bridge may have been destroyed during the encoding; its members must not be touched
      // after that.
      if (!weak.lock()) co_return;
    } else {
      encoded = std::make_shared<EncodedSnapshot>(encodeForWrite(*next.snapshot, pushedAt));
    }
    co_await writeText(std::move(*encoded), offLoop);
  } catch (...) {
    // Kept instead of handled here, because the push has to be settled after a failure as well.
    failure = std::current_exception();
  }
  if (!weak.lock()) co_return;
  // Settled even when the write failed; otherwise adopt would go on refusing text from other
  // writers until a later push is settled.
  settledPush_ = next.push;
  if (!failure) co_return;
  // What the store kept is older than what this bridge shows: never taken
  // back from it.
  if (const auto stored = preferences_.getSharedString(kSnapshotKey)) lastText_ = *stored;
  // Passed on to the handler in persist, which logs it.
  std::rethrow_exception(failure);
}

// Makes all three copies of the text here, so that for large pictures the copying happens on the
// worker and the loop merely moves them: one for the store, one for lastText_ and one for the
// host.
LocalCustomerDisplayBridge::EncodedSnapshot LocalCustomerDisplayBridge::encodeForWrite(
    const CustomerDisplaySnapshot& snapshot, const Clock& pushedAt) {
  EncodedSnapshot encoded{.text = snapshot.encode(pushedAt)};
  encoded.kept = encoded.text;
  encoded.notice = Json{{"key", kSnapshotKey}, {"value", encoded.text}};
  return encoded;
}

Future<void> LocalCustomerDisplayBridge::writeText(EncodedSnapshot encoded, bool offLoop) {
  // Set before the write lands, so a poll that finds the new text does not adopt it as foreign.
  lastText_ = std::move(encoded.kept);
  // The host is told before the text is stored; the message carries the text itself, so it does
  // not depend on the write.
  notifyHost(std::move(encoded.notice));
  // Large texts are written durably by themselves. Small ones are staged, to travel with the next
  // commit or with the flush timer.
  if (offLoop) return durable_.writeDurableText(scheduler_, kSnapshotKey, std::move(encoded.text), {});
  std::weak_ptr<LocalCustomerDisplayBridge*> weak = self_;
  return durable_.stageDurableText(kSnapshotKey, std::move(encoded.text)).then([weak] {
    if (const auto self = weak.lock()) (*self)->flushStagedSoon();
  });
}

void LocalCustomerDisplayBridge::flushStagedSoon() {
  // Does nothing when another commit has already taken the staged text. A running timer is not
  // restarted: pushes at 0 and 150 ms share the flush at 200 ms.
  if (!preferences_.hasStaged() || !flushTimer_.isCancelled()) return;
  std::weak_ptr<LocalCustomerDisplayBridge*> weak = self_;
  flushTimer_ = scheduler_.after(kStagedFlush, [weak] {
    const auto self = weak.lock();
    if (!self) return;
    LocalCustomerDisplayBridge& bridge = **self;
    // The fired handle is replaced by an empty one, so that the next staged text can arm the timer
    // again.
    bridge.flushTimer_ = TimerHandle();
    // Still waiting in memory: the next write of the store takes it.
    if (!bridge.preferences_.commitStaged()) {
      bridge.logger_.debug("customer display persist failed: บันทึกข้อมูลในเครื่องไม่สำเร็จ");
    }
  });
}

void LocalCustomerDisplayBridge::notifyCustomerDisplayWrite(const std::string& key, const std::string& value) {
  notifyHost(Json{{"key", key}, {"value", value}});
}

void LocalCustomerDisplayBridge::notifyHost(Json update) {
  Logger& logger = logger_;
  // Shared by the failed future and the direct throw below, so a missing host stays quiet in both
  // cases.
  auto logFailure = [&logger](std::exception_ptr error) {
    // No host on this platform is the normal case, not a fault.
    if (!isMissingPlugin(error)) logger.debug("notifyCustomerDisplayWrite failed: " + errorText(error));
    return Json();
  };
  try {
    channels_.invoke(kDisplayChannel, MethodCall{"notifyUpdate", std::move(update)}).onError(logFailure);
  } catch (...) {
    logFailure(std::current_exception());
  }
}

void LocalCustomerDisplayBridge::listenExternalCustomerDisplayWrites(std::function<void()> callback) {
  std::weak_ptr<LocalCustomerDisplayBridge*> weak = self_;
  channels_.setHandler(kSyncChannel, [weak, callback = std::move(callback)](const MethodCall& call) {
    // The weak reference guards the callback, which may use the bridge. Other methods on the
    // channel are answered with null and ignored.
    if (weak.lock() && (call.method == "pull" || call.method == "notify")) callback();
    return Future<Json>::value(nullptr);
  });
}

void LocalCustomerDisplayBridge::signalReply() {
  std::weak_ptr<EventStream<>> weak = replySignals_;
  // Posted and not signalled directly, so listeners run after the code that wrote or pulled the
  // reply has returned.
  scheduler_.post([weak] {
    if (auto signals = weak.lock()) signals->add();
  });
}

// All kinds of reply share one key, so a new reply replaces one not yet consumed.
void LocalCustomerDisplayBridge::writeReply(const Json& reply) {
  const std::string text = reply.dump();
  // Throws before the host and the listeners are told, so they hear only of a reply that was
  // stored.
  if (!preferences_.setString(kReplyKey, text)) throw StateError("บันทึกข้อมูลจากจอลูกค้าไม่สำเร็จ");
  notifyCustomerDisplayWrite(kReplyKey, text);
  signalReply();
}

std::optional<Json> LocalCustomerDisplayBridge::readReply() {
  preferences_.reload();
  const auto text = preferences_.getString(kReplyKey);
  if (!text || text->empty()) return std::nullopt;
  // Parsing without exceptions gives a discarded value for broken text, which is not an object and
  // so reads as no reply. The text itself is left in place.
  Json json = Json::parse(*text, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  return json;
}

void LocalCustomerDisplayBridge::removeReply() { preferences_.remove(kReplyKey); }

Future<void> LocalCustomerDisplayBridge::submitMemberPhone(const std::string& phone) {
  const std::string digits = keepAsciiDigits(phone);
  // Too few digits end in the same completed future as a stored reply, and so does a failed write,
  // so the caller cannot tell them apart.
  if (digits.size() < kMinPhoneDigits) return Future<void>::done();
  try {
    writeReply(Json{{"type", "memberPhone"}, {"phone", digits}, {"ts", nowMs()}});
  } catch (const std::exception& e) {
    logger_.debug(std::string("submitMemberPhone failed: ") + e.what());
  }
  return Future<void>::done();
}

Future<void> LocalCustomerDisplayBridge::submitConsentReply(bool accepted) {
  try {
    writeReply(Json{{"type", "consent"}, {"accepted", accepted}, {"step", ""}, {"ts", nowMs()}});
  } catch (const std::exception& e) {
    logger_.debug(std::string("submitConsentReply failed: ") + e.what());
  }
  return Future<void>::done();
}

Future<void> LocalCustomerDisplayBridge::submitTopupReply(const std::string& network, const std::string& phone,
                                                          double amount) {
  const std::string digits = keepAsciiDigits(phone);
  const std::string trimmedNetwork = trimWhitespace(network);
  // The negated test also turns away a NaN amount.
  if (digits.size() < kMinPhoneDigits || trimmedNetwork.empty() || !(amount > 0)) return Future<void>::done();
  try {
    writeReply(
        Json{{"type", "topup"}, {"network", trimmedNetwork}, {"phone", digits}, {"amount", amount}, {"ts", nowMs()}});
  } catch (const std::exception& e) {
    logger_.debug(std::string("submitTopupReply failed: ") + e.what());
  }
  return Future<void>::done();
}

Future<void> LocalCustomerDisplayBridge::submitTransferReply(const std::string& field, const std::string& requestId,
                                                             const std::string& value) {
  // The request id ties the answer to the question that was asked, so an answer without one is not
  // stored.
  if (requestId.empty() || !isTransferField(field)) return Future<void>::done();
  // An account number loses its separators, so "123-4-56789-0" becomes "1234567890" and passes
  // with ten digits; other fields are only trimmed.
  const std::string cleaned = field == "accountNo" ? keepAsciiDigits(value) : trimWhitespace(value);
  if (!passesTransferRule(field, cleaned)) return Future<void>::done();
  try {
    writeReply(Json{{"type", "transfer"}, {"requestId", requestId}, {"field", field}, {"value", cleaned}});
  } catch (...) {
    // Unlike the other submissions, a failed write reaches the caller as a failed future instead
    // of a log entry.
    return Future<void>::error(std::current_exception());
  }
  return Future<void>::done();
}

Future<std::optional<std::string>> LocalCustomerDisplayBridge::consumeMemberPhoneReply() {
  using Answer = std::optional<std::string>;
  try {
    const auto reply = readReply();
    // A reply of another type stays stored for the consumer it belongs to.
    if (!reply || !hasType(*reply, "memberPhone")) return Future<Answer>::value(std::nullopt);
    std::string digits = keepAsciiDigits(replyText(*reply, "phone"));
    if (digits.size() < kMinPhoneDigits) return Future<Answer>::value(std::nullopt);
    // Removed before it is returned, so a second call does not get the same phone again.
    removeReply();
    return Future<Answer>::value(std::move(digits));
  } catch (...) {
    return Future<Answer>::value(std::nullopt);
  }
}

Future<std::optional<bool>> LocalCustomerDisplayBridge::consumeConsentReply() {
  using Answer = std::optional<bool>;
  try {
    const auto reply = readReply();
    if (!reply || !hasType(*reply, "consent")) return Future<Answer>::value(std::nullopt);
    removeReply();
    const auto accepted = reply->find("accepted");
    // Anything but a JSON true, including a missing key, counts as refused; no answer at all is
    // reported as none.
    return Future<Answer>::value(accepted != reply->end() && *accepted == true);
  } catch (...) {
    return Future<Answer>::value(std::nullopt);
  }
}

Future<std::optional<CustomerDisplayTopupReply>> LocalCustomerDisplayBridge::consumeTopupReply() {
  using Answer = std::optional<CustomerDisplayTopupReply>;
  try {
    const auto reply = readReply();
    if (!reply || !hasType(*reply, "topup")) return Future<Answer>::value(std::nullopt);
    CustomerDisplayTopupReply topup{.network = trimWhitespace(replyText(*reply, "network")),
                                    .phone = keepAsciiDigits(replyText(*reply, "phone")),
                                    .amount = topupAmount(*reply)};
    // The rules of submission are checked again on the stored text. A reply that breaks them is
    // not removed and stays until it is replaced.
    if (topup.phone.size() < kMinPhoneDigits || topup.network.empty() || !(topup.amount > 0)) {
      return Future<Answer>::value(std::nullopt);
    }
    removeReply();
    return Future<Answer>::value(std::move(topup));
  } catch (...) {
    return Future<Answer>::value(std::nullopt);
  }
}

Future<std::optional<std::string>> LocalCustomerDisplayBridge::consumeTransferReply(const std::string& field,
                                                                                    const std::string& requestId) {
  using Answer = std::optional<std::string>;
  std::optional<std::string> text;
  try {
    preferences_.reload();
    text = preferences_.getString(kReplyKey);
  } catch (...) {
    // A store that cannot be read is reported as a failed future, where the other consumers answer
    // none.
    return Future<Answer>::error(std::current_exception());
  }
  if (!text || text->empty()) return Future<Answer>::value(std::nullopt);
  const Json reply = Json::parse(*text, nullptr, false);
  // A reply of another type is left alone, as it may be meant for a different consumer.
  if (!reply.is_object() || !hasType(reply, "transfer")) return Future<Answer>::value(std::nullopt);
  // Whatever it answers, this reply is spent: one for another request or
  // field must not wait for a screen that will never ask.
  removeReply();
  const auto value = reply.find("value");
  // The value is checked as stored, without cleaning, so an account number with dashes is refused
  // here although submission would have stripped them.
  if (replyText(reply, "requestId") != requestId || replyText(reply, "field") != field || value == reply.end() ||
      !value->is_string() || !passesTransferRule(field, value->get<std::string>())) {
    return Future<Answer>::value(std::nullopt);
  }
  return Future<Answer>::value(value->get<std::string>());
}

}  // namespace tamberlo

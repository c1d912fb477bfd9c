/*
 * Tracks one run of labels through preparing, connecting, sending and its end, and notifies
 * listeners of progress. Mutators first check that the step is allowed where order matters, then
 * edit the fields through change, which compares before and after and calls listeners if something
 * differs. Each label is sent between beginLabel and endLabel, and finish accepts the run once the
 * sent count reaches the total. Stopping is cooperative: a request sets a flag, and the next step
 * that checks it throws StickerPrintCancelled.
 */
#include "services/print/stickers/sticker_print_job.hpp"

#include "core/error_text.hpp"
#include "core/shell_errors.hpp"

namespace tamberlo {

bool isStickerPrintStop(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const StickerPrintCancelled&) {
    return true;
  } catch (...) {
    return false;
  }
}

StickerPrintJob::StickerPrintJob(StickerPrintCountKind countKind, std::vector<StickerPrintLabel> labels,
                                 std::string sizeLabel)
    : countKind_(countKind), labels_(std::move(labels)), sizeLabel_(std::move(sizeLabel)) {
  if (labels_.empty()) throw InvalidArgumentError("ไม่มีป้ายในงานพิมพ์");
}

Subscription StickerPrintJob::listen(std::function<void()> listener) {
  const auto id = ++listeners_->nextId;
  listeners_->entries.emplace(id, std::make_shared<std::function<void()>>(std::move(listener)));
  // Held weakly so that a subscription outliving the job neither keeps the listener table alive
  // nor touches a destroyed one.
  std::weak_ptr<Listeners> weak = listeners_;
  return Subscription([weak, id] {
    if (auto l = weak.lock()) l->entries.erase(id);
  });
}

std::optional<StickerPrintLabel> StickerPrintJob::current() const {
  if (sent_ < total()) return labels_[sent_];
  return std::nullopt;
}

bool StickerPrintJob::active() const {
  return phase_ == StickerPrintPhase::preparing || phase_ == StickerPrintPhase::connecting ||
         phase_ == StickerPrintPhase::printing || phase_ == StickerPrintPhase::stopping;
}

bool StickerPrintJob::canStop() const { return active() && !stopRequested_; }

StickerPrintJob::Fields StickerPrintJob::fields() const {
  return {prepared_, sent_, sending_, stopRequested_, error_, phase_};
}

void StickerPrintJob::change(const std::function<void()>& apply) {
  const Fields before = fields();
  apply();
  if (fields() == before) return;
  // Keeps the table alive even if a listener destroys the job; nothing after this line may use the
  // job's own fields.
  const auto keep = listeners_;
  // Listeners may subscribe or unsubscribe while being called, so the loop walks a copy. Those
  // removed meanwhile are skipped by the lookup, and those added wait for the next change. The
  // shared pointer keeps a function alive while it removes itself.
  std::vector<std::pair<std::uint64_t, std::shared_ptr<std::function<void()>>>> snapshot(keep->entries.begin(),
                                                                                         keep->entries.end());
  for (auto& [id, listener] : snapshot) {
    if (keep->entries.count(id)) (*listener)();
  }
}

void StickerPrintJob::throwIfStopped() const {
  if (stopRequested_) throw StickerPrintCancelled();
}

void StickerPrintJob::markPrepared() {
  throwIfStopped();
  if (prepared_ == total()) throw StateError("จำนวนป้ายในเอกสารเกินงานที่เลือก");
  change([this] { ++prepared_; });
}

void StickerPrintJob::connecting() {
  throwIfStopped();
  change([this] { phase_ = StickerPrintPhase::connecting; });
}

void StickerPrintJob::beginLabel() {
  throwIfStopped();
  if (sending_ || sent_ == total()) throw StateError("ลำดับงานพิมพ์ไม่ถูกต้อง");
  change([this] {
    sending_ = true;
    phase_ = StickerPrintPhase::printing;
  });
}

// Does not check for a stop request, so a label already under way when the stop was asked for is
// still counted.
void StickerPrintJob::endLabel() {
  if (!sending_) throw StateError("ยังไม่ได้เริ่มส่งป้าย");
  change([this] {
    ++sent_;
    sending_ = false;
  });
}

void StickerPrintJob::finish() {
  if (sending_ || sent_ != total()) {
    throw StateError("จำนวนป้ายที่ส่งไม่ครบงานที่เลือก (" + std::to_string(sent_) + "/" + std::to_string(total()) + ")");
  }
  change([this] { phase_ = StickerPrintPhase::completed; });
}

void StickerPrintJob::stop() {
  change([this] {
    // A stop that takes effect after the last label was sent has nothing left to cancel, so the
    // run counts as completed.
    phase_ = sent_ == total() ? StickerPrintPhase::completed : StickerPrintPhase::stopped;
    sending_ = false;
  });
}

void StickerPrintJob::fail(const std::exception_ptr& error) {
  change([this, &error] {
    sending_ = false;
    error_ = errorText(error);
    phase_ = StickerPrintPhase::failed;
  });
}

void StickerPrintJob::openSystemDialog() {
  throwIfStopped();
  change([this] { phase_ = StickerPrintPhase::systemDialog; });
}

void StickerPrintJob::finishSystem(bool printed) {
  change([this, printed] { phase_ = printed ? StickerPrintPhase::handedOff : StickerPrintPhase::stopped; });
}

void StickerPrintJob::requestStop() {
  // Repeated requests, and requests outside the active phases, are ignored, so a finished run
  // cannot return to stopping.
  if (!canStop()) return;
  change([this] {
    stopRequested_ = true;
    phase_ = StickerPrintPhase::stopping;
  });
}

}  // namespace tamberlo

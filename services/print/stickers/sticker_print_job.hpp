#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/state/subscription.hpp"

namespace tamberlo {

// One printed label: a copy of a product.
struct StickerPrintLabel {
  std::string name;
  // 1-based number of this copy, of `copies` (1 to 99).
  int copy = 1;
  int copies = 1;
  bool operator==(const StickerPrintLabel&) const = default;
};

// niimbot: labels the printer confirmed; system: the print dialog prints and
// nothing counts; transferred: labels whose bytes the link took whole.
enum class StickerPrintCountKind { niimbot, system, transferred };

// The progress card picks its text by position: keep the order.
enum class StickerPrintPhase {
  preparing,
  connecting,
  printing,
  stopping,
  stopped,
  completed,
  failed,
  systemDialog,
  handedOff
};

// The run was stopped on request; never shown as an error.
class StickerPrintCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "StickerPrintCancelled"; }
};

// Whether a run's failure is the stop it was asked for.
bool isStickerPrintStop(const std::exception_ptr& error);

// The observable record of one price-tag run. Every operation that changes
// a field tells every listener once, synchronously, after the change. Lives
// on the loop.
class StickerPrintJob {
 public:
  // InvalidArgumentError "ไม่มีป้ายในงานพิมพ์" for an empty list.
  StickerPrintJob(StickerPrintCountKind countKind, std::vector<StickerPrintLabel> labels, std::string sizeLabel);
  StickerPrintJob(const StickerPrintJob&) = delete;
  StickerPrintJob& operator=(const StickerPrintJob&) = delete;

  Subscription listen(std::function<void()> listener);

  const std::vector<StickerPrintLabel>& labels() const { return labels_; }
  int total() const { return static_cast<int>(labels_.size()); }
  const std::string& sizeLabel() const { return sizeLabel_; }
  StickerPrintCountKind countKind() const { return countKind_; }
  int prepared() const { return prepared_; }
  int sent() const { return sent_; }
  bool sending() const { return sending_; }
  bool stopRequested() const { return stopRequested_; }
  const std::optional<std::string>& error() const { return error_; }
  StickerPrintPhase phase() const { return phase_; }
  // The label being or about to be sent; none once all were sent.
  std::optional<StickerPrintLabel> current() const;
  bool canStop() const;
  bool active() const;

  void markPrepared();
  void connecting();
  void beginLabel();
  void endLabel();
  void finish();
  void stop();
  void fail(const std::exception_ptr& error);
  void openSystemDialog();
  void finishSystem(bool printed);
  void requestStop();
  void throwIfStopped() const;

 private:
  struct Fields {
    int prepared = 0;
    int sent = 0;
    bool sending = false;
    bool stopRequested = false;
    std::optional<std::string> error;
    StickerPrintPhase phase = StickerPrintPhase::preparing;
    bool operator==(const Fields&) const = default;
  };
  Fields fields() const;
  // Applies `change` and tells the listeners when a field moved.
  void change(const std::function<void()>& apply);

  StickerPrintCountKind countKind_;
  std::vector<StickerPrintLabel> labels_;
  std::string sizeLabel_;
  int prepared_ = 0;
  int sent_ = 0;
  bool sending_ = false;
  bool stopRequested_ = false;
  std::optional<std::string> error_;
  StickerPrintPhase phase_ = StickerPrintPhase::preparing;
  struct Listeners {
    std::uint64_t nextId = 0;
    std::map<std::uint64_t, std::shared_ptr<std::function<void()>>> entries;
  };
  std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
};

}  // namespace tamberlo

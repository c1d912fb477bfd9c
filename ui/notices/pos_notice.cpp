/*
 * Picks where a screen's notices go by climbing from the given widget through its parents, then
 * wraps the target in a small messenger. The messenger holds the target weakly and forwards each
 * call only while it still exists.
 */
#include "ui/notices/pos_notice.hpp"

#include <QPointer>

#include "core/shell_errors.hpp"
#include "ui/notices/pos_notice_host.hpp"
#include "ui/notices/snack_bar_presenter.hpp"

namespace tamberlo {
namespace {

class HostMessenger : public PosNoticeMessenger {
 public:
  explicit HostMessenger(PosNoticeHost* host) : host_(host) {}
  void showSnackBar(const SnackBar& snackBar) override {
    if (host_) host_->showSnackBar(snackBar);
  }
  void hideCurrentSnackBar(SnackBarHideReason reason) override {
    if (host_) host_->hideCurrentSnackBar(reason);
  }

 private:
  // QPointer resets to null when the host is destroyed; a raw pointer would dangle in a messenger
  // kept across an awaited step.
  QPointer<PosNoticeHost> host_;
};

// Over the fallback presenter; any hide is a plain hide.
class ScaffoldNoticeMessenger : public PosNoticeMessenger {
 public:
  explicit ScaffoldNoticeMessenger(SnackBarPresenter* presenter) : presenter_(presenter) {}
  void showSnackBar(const SnackBar& snackBar) override {
    if (presenter_) presenter_->enqueue(snackBar);
  }
  void hideCurrentSnackBar(SnackBarHideReason) override {
    if (presenter_) presenter_->hideCurrent();
  }

 private:
  QPointer<SnackBarPresenter> presenter_;
};

// The search includes the widget itself, and a null widget yields null.
PosNoticeHost* hostAround(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* host = qobject_cast<PosNoticeHost*>(const_cast<QWidget*>(w))) return host;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<PosNoticeMessenger> PosNotice::maybeOf(const QWidget* context) {
  // The whole parent chain is searched for a host first, so a host wins even over a presenter
  // installed closer to the widget.
  if (PosNoticeHost* host = hostAround(context)) return std::make_shared<HostMessenger>(host);
  if (SnackBarPresenter* presenter = SnackBarPresenter::of(context)) {
    return std::make_shared<ScaffoldNoticeMessenger>(presenter);
  }
  return nullptr;
}

std::shared_ptr<PosNoticeMessenger> PosNotice::of(const QWidget* context) {
  auto messenger = maybeOf(context);
  if (!messenger) throw StateError("No notice host or messenger");
  return messenger;
}

}  // namespace tamberlo

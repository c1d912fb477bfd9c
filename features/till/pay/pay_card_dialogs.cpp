/*
 * Shows the two dialogs of a card payment on the root navigator. The wait dialog has no result of
 * its own: the caller keeps the returned widget and ends the wait through closeCardWaitDialog().
 * The settings question instead reports its answer through a future.
 */
#include "features/till/pay/pay_card_dialogs.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/navigation/pop_guard.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {
namespace {

// Refuses every pop the route may decline: only the charge's end closes it.
class RefuseBack : public QObject, public PopGuard {
 public:
  using QObject::QObject;
  bool canPop() const override { return false; }
  void onPopRefused() override {}
};

QLabel* textLabel(const QString& text, QWidget* parent) {
  auto* label = new PosWrappedLabel(text, parent);
  PosTextStyle{.color = pos_colors::color(pos_colors::kInk), .pixelSize = 15}.applyTo(label);
  return label;
}

}  // namespace

QWidget* showCardWaitDialog(QWidget* context, const std::string& channelName, std::function<void()> cancel,
                            Scheduler& scheduler) {
  PosNavigator* root = PosNavigator::rootOf(context);
  // Callers must expect null here; closeCardWaitDialog() accepts it and does nothing.
  if (!root) return nullptr;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* spinner = new PosSpinner(scheduler, 36, 3, body);
  spinner->setColor(pos_colors::color(pos_colors::kBrand));
  column->addWidget(spinner, 0, Qt::AlignHCenter);
  column->addWidget(textLabel("กรุณารูด / เสียบ / แตะบัตรที่เครื่อง…", body));
  // An empty function means no cancel button. A click only calls the function; the dialog stays up
  // until it is closed from outside.
  if (cancel) {
    auto* button = makePosButton(PosButtonKind::outlined, "ขอยกเลิกยอด / เปลี่ยนยอด", body);
    button->setObjectName("edc_cancel_pending");
    QObject::connect(button, &QPushButton::clicked, body, [cancel] { cancel(); });
    column->addWidget(button);
  }
  auto* frame = new PosDialogFrame(qs("รอ " + channelName), body);
  frame->setObjectName("edc_wait_dialog");
  PosRoute* route = root->push(frame, RouteKind::dialog, false);
  // The frame owns the guard, so both die together. The connection below then takes the guard off
  // the route, which would otherwise keep a pointer to a deleted object; with the route as
  // context, nothing runs if the route went first.
  PopGuard* guard = new RefuseBack(frame);
  route->addPopGuard(guard);
  QObject::connect(frame, &QObject::destroyed, route, [route, guard] { route->removePopGuard(guard); });
  return frame;
}

void closeCardWaitDialog(const QPointer<QWidget>& dialog) {
  // QPointer turns null once the dialog is deleted, so a late or repeated close is harmless.
  if (!dialog) return;
  PosNavigator* root = PosNavigator::rootOf(dialog);
  PosRoute* route = PosNavigator::routeOf(dialog);
  if (!root || !route) return;
  // pop() acts on the top route. If something else has opened above the wait dialog, remove()
  // takes out this route and leaves the upper one alone.
  if (root->top() == route) {
    root->pop();
  } else {
    root->remove(route);
  }
}

Future<bool> askCardSettings(QWidget* context, const std::string& refusal) {
  PosNavigator* root = PosNavigator::rootOf(context);
  // With no navigator to ask on, the answer is an immediate no.
  if (!root) return Future<bool>::value(false);
  auto* body = textLabel(qs(refusal + "\n\nเปิดหน้าตั้งค่า EDC ของร้านจากหน้าขายได้เลย"), nullptr);
  auto* frame = new PosDialogFrame("ตั้งค่า EDC", body);
  frame->setObjectName("edc_settings_dialog");
  // Both buttons put a bool in the std::any, matching the type pushFor<bool>() expects below.
  frame->addButton("ปิด", [] { return std::any(false); });
  QPushButton* go = frame->addButton("ตั้งค่าเลย", [] { return std::any(true); });
  go->setObjectName("edc_settings_go");
  setPosButtonKind(go, PosButtonKind::filled);
  return root->pushFor<bool>(frame, RouteKind::dialog, true).then([](const std::optional<bool>& open) {
    // Closing without choosing a button leaves no value, which counts as no.
    return open.value_or(false);
  });
}

}  // namespace tamberlo

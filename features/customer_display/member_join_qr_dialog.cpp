/*
 * Opens the sign-up card as a form dialog and sizes it to the window. The card's close callback
 * looks up the navigator and pops the card's route, and the dialog's optional result is dropped so
 * that callers only learn when it has finished.
 */
#include "features/customer_display/member_join_qr_dialog.hpp"

#include <QPointer>

#include "features/customer_display/member_join_qr_card.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"

namespace tamberlo {

Future<void> showMemberJoinQrDialog(QWidget* context, std::string link) {
  const int screenHeight = static_cast<int>(WindowMetricsSource::at(context).size.height());
  return showFormDialog<bool>(
             context,
             [link, screenHeight]() -> QWidget* {
               // The callback is made before the card exists, so it reaches the card through this
               // shared pointer, filled in just after construction. QPointer turns null once the
               // card is destroyed.
               auto holder = std::make_shared<QPointer<QWidget>>();
               auto* card = new MemberJoinQrCard(link, [holder] {
                 QWidget* self = *holder;
                 PosNavigator* navigator = self ? PosNavigator::of(self) : nullptr;
                 // Pops only while the card's own route is on top; otherwise a late click would
                 // take away another page.
                 if (navigator && navigator->top() == PosNavigator::routeOf(self)) navigator->pop();
               });
               *holder = card;
               card->setFixedWidth(400);
               // The card scrolls when the window is short.
               card->setFixedHeight(std::min(card->naturalHeight(400), std::max(240, screenHeight - 48)));
               return card;
             })
      .then([](const std::optional<bool>&) {});
}

}  // namespace tamberlo

/*
 * Decides what a key press means on the till page and carries it out. onFilteredKey is the entry:
 * it judges each press once through onHardwareKey and remembers the verdict while Qt offers the
 * same event to parent widgets. A press still unhandled when it reaches the page gets a second
 * chance in onPageShortcut. The search field, typing mode and alive flag are read through state_,
 * the cart and scan timing through services_, and queries, payment and dialogs are left to page_.
 */
#include "features/till/page/till_page_keys.hpp"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "domain/models/common/record_text.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/till/page/till_page.hpp"
#include "features/till/page/till_search_row.hpp"
#include "features/till/scan/till_key_filter.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {
namespace {

TillKey tillKeyOf(const QKeyEvent& event) {
  const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
  switch (event.key()) {
    case Qt::Key_F1:
      return TillKey::f1;
    case Qt::Key_F2:
      return TillKey::f2;
    case Qt::Key_F3:
      return TillKey::f3;
    case Qt::Key_F4:
      return TillKey::f4;
    case Qt::Key_F6:
      return TillKey::f6;
    case Qt::Key_F8:
      return TillKey::f8;
    case Qt::Key_F9:
      return TillKey::f9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return TillKey::enter;
    case Qt::Key_Escape:
      return TillKey::escape;
    case Qt::Key_Delete:
      return TillKey::del;
    // The = key stands for plus without any modifier, whereas Key_Plus must carry the keypad flag;
    // otherwise it is other.
    case Qt::Key_Equal:
      return TillKey::plus;
    case Qt::Key_Plus:
      return keypad ? TillKey::plus : TillKey::other;
    case Qt::Key_Minus:
      return TillKey::minus;
    default:
      return TillKey::other;
  }
}

// The first editor met on the way up settles the answer, so a read-only one returns false even
// inside an editable parent.
bool isEditableText(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) return !spin->isReadOnly();
  }
  return false;
}

}  // namespace

bool TillPageKeys::onFilteredKey(QObject* watched, QKeyEvent* key) {
  if (key->type() == QEvent::KeyRelease) {
    // Clearing the address keeps the next press from being taken for this one if Qt places it at
    // the same spot in memory.
    judgedEvent_ = nullptr;
    return false;
  }
  // Qt hands an ignored key on to each parent through the filter again:
  // the first judgement stands for all of them.
  auto* receiver = qobject_cast<QWidget*>(watched);
  // Comparing receivers tells a hand-on from a new press: moving from the search field to its
  // parent is a hand-on, the same widget twice is not.
  const bool passedOn = key == judgedEvent_ && receiver && judgedReceiver_ && receiver != judgedReceiver_ &&
                        receiver->isAncestorOf(judgedReceiver_);
  if (passedOn) {
    // What reaches the page unhandled meets its own shortcut layer.
    if (receiver == &page_ && !judgedHandled_) return onPageShortcut(key);
    return judgedHandled_;
  }
  judgedEvent_ = key;
  judgedReceiver_ = receiver;
  judgedHandled_ = onHardwareKey(key);
  return judgedHandled_;
}

bool TillPageKeys::otherTextFieldFocused() const {
  const QWidget* focus = QApplication::focusWidget();
  // The search field must not count as another field, or the till keys would stop working while it
  // has focus.
  return focus && focus != state_.field && isEditableText(focus);
}

bool TillPageKeys::keysAreOurs() const {
  // The alive flag comes first, so the remaining checks are skipped once it is false.
  if (!*state_.alive || !page_.isVisible()) return false;
  if (!page_.routeIsCurrent()) return false;
  if (services_.shared.shopServicesOverlayOpenProvider.value()) return false;
  if (otherTextFieldFocused()) return false;
  // Keys typed into another window are not the till's.
  const QWidget* focus = QApplication::focusWidget();
  return !focus || focus->window() == page_.window();
}

bool TillPageKeys::onHardwareKey(QKeyEvent* event) {
  // Returning false leaves repeats and foreign keys to normal Qt handling, so a held letter can
  // still repeat in a text field.
  if (event->isAutoRepeat() || !keysAreOurs()) return false;
  const QString query = state_.field->text();
  const std::string text = event->text().toStdString();
  std::optional<char16_t> label;
  // Function and navigation keys have codes far above 126, so they carry no label and
  // tillWedgeChar has only their text to go by.
  if (event->key() >= 32 && event->key() <= 126) label = static_cast<char16_t>(event->key());
  TillKeyFacts facts{.cartHasLines = !services_.stores.cart.state().isEmpty(),
                     .queryEmpty = query.isEmpty(),
                     .trimmedQueryEmpty = query.trimmed().isEmpty(),
                     .searchFocused = state_.field->hasFocus(),
                     .recentlyScanned = services_.keys.recentlyScanned(page_.now()),
                     .typingMode = state_.typingMode,
                     .wedge = tillWedgeChar(text, label)};
  const TillKeyAction action = decideTillKey(tillKeyOf(*event), facts);
  // A key judged as nothing still returns true below and so never reaches the focused widget.
  if (action == TillKeyAction::pass) return false;
  // A failing action ends in a debug line; the key was the till's either way.
  page_.catchAction("key", [&] {
    runKeyAction(action, facts, query);
    return Future<void>::done();
  });
  return true;
}

void TillPageKeys::runKeyAction(TillKeyAction action, const TillKeyFacts& facts, const QString& query) {
  switch (action) {
    case TillKeyAction::pass:
    case TillKeyAction::nothing:
      return;
    case TillKeyAction::openPay:
      page_.catchAction("pay", [&] { return page_.openPay(); });
      return;
    case TillKeyAction::submit:
      // The query was read before the decision, so the text submitted is the same text the facts
      // describe.
      page_.onQuerySubmit(query.trimmed());
      return;
    case TillKeyAction::searchTap:
      page_.onSearchFieldTap();
      return;
    case TillKeyAction::hold:
      page_.hold();
      return;
    case TillKeyAction::showHeld:
      page_.showHeld();
      return;
    case TillKeyAction::calculator:
      page_.openCalculator();
      return;
    case TillKeyAction::clearQuery:
      page_.clearQuery();
      page_.focusForScanner();
      return;
    case TillKeyAction::removeLast:
      // This and both bump cases act on the last cart line and need one to exist; cartHasLines is
      // the fact that must guard them in decideTillKey.
      services_.stores.cart.removeLine(services_.stores.cart.state().lines.back().lineId);
      return;
    case TillKeyAction::bumpUp:
      services_.stores.cart.bumpQty(services_.stores.cart.state().lines.back().lineId, 1);
      return;
    case TillKeyAction::bumpDown:
      services_.stores.cart.bumpQty(services_.stores.cart.state().lines.back().lineId, -1);
      return;
    case TillKeyAction::wedge:
      // Needs facts.wedge to be set, which the decision must ensure.
      wedgeInput(*facts.wedge);
      return;
  }
}

bool TillPageKeys::onPageShortcut(QKeyEvent* event) {
  const TillKey key = tillKeyOf(*event);
  const bool lines = !services_.stores.cart.state().isEmpty();
  // An empty cart rules out F8 and F9 directly, while for Enter it is one of three inputs to
  // shouldOpenPayOnEnter. Other keys return false and travel on.
  const bool pay = (key == TillKey::f9 || key == TillKey::f8) ? lines
                   : key == TillKey::enter                    ? services_.keys.shouldOpenPayOnEnter(
                                                 lines, state_.field->text().trimmed().isEmpty(), page_.now())
                                           : false;
  if (!pay) return false;
  page_.catchAction("pay", [&] { return page_.openPay(); });
  return true;
}

void TillPageKeys::wedgeInput(const std::string& c) {
  const QString next = state_.field->text() + qs(c);
  state_.field->setText(next);
  // Replacing the whole text does not keep the old cursor, so it is put after the new character.
  state_.field->setCursorPosition(int(next.size()));
  services_.keys.markWedge(page_.now());
  // The page's query handling is told directly, which restarts its delay before the shelf is
  // filtered.
  page_.onQueryChanged(next);
  if (!state_.field->hasFocus()) state_.field->setFocus(Qt::OtherFocusReason);
  // Hidden last because the focus change above may bring the soft keyboard up.
  if (auto* source = WindowMetricsSource::of(&page_)) source->hideSoftKeyboard();
}

}  // namespace tamberlo

#pragma once

#include <QPointer>
#include <QString>

#include "features/till/page/till_page_services.hpp"
#include "features/till/page/till_page_state.hpp"
#include "features/till/scan/till_scan_keys.hpp"

class QEvent;
class QKeyEvent;
class QObject;
class QWidget;

namespace tamberlo {

class TillPage;

// The till page's keyboard: the key table over the page's state, the
// keyboard-wedge characters typed into the query, and the pay shortcuts of
// keys that reach the page unhandled.
class TillPageKeys {
 public:
  TillPageKeys(TillPage& page, TillPageState& state, const TillPageServices& services)
      : page_(page), state_(state), services_(services) {}

  // A key the application's key filter hands to the page.
  bool onFilteredKey(QObject* watched, QKeyEvent* event);
  bool otherTextFieldFocused() const;

 private:
  // Judges a key press once, however often Qt hands it on to parents.
  bool onHardwareKey(QKeyEvent* event);
  // F9, F8 and Enter that reach the page unhandled (another field of the
  // page has focus): the pay shortcuts, key repeats included.
  bool onPageShortcut(QKeyEvent* event);
  void runKeyAction(TillKeyAction action, const TillKeyFacts& facts, const QString& query);
  bool keysAreOurs() const;
  void wedgeInput(const std::string& c);

  TillPage& page_;
  TillPageState& state_;
  const TillPageServices& services_;
  const QEvent* judgedEvent_ = nullptr;
  QPointer<QWidget> judgedReceiver_;
  bool judgedHandled_ = false;
};

}  // namespace tamberlo

/*
 * Watches a field through an event filter and selects all its text when a mouse button is released
 * over it. The filter is the field's child, so it is destroyed with it.
 */
#include "ui/fields/till_field_taps.hpp"

#include <QEvent>
#include <QLineEdit>

namespace tamberlo {
namespace {

class SelectAllOnTap : public QObject {
 public:
  SelectAllOnTap(QLineEdit* field, std::function<bool(const QString&)> when)
      : QObject(field), field_(field), when_(std::move(when)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // After the release, so that the press's own caret placement is undone.
    if (watched == field_ && event->type() == QEvent::MouseButtonRelease && (!when_ || when_(field_->text()))) {
      field_->selectAll();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QLineEdit* field_;
  std::function<bool(const QString&)> when_;
};

}  // namespace

void selectAllOnTap(QLineEdit* field, std::function<bool(const QString& text)> when) {
  field->installEventFilter(new SelectAllOnTap(field, std::move(when)));
}

}  // namespace tamberlo

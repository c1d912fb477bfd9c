#include "ui/fields/select_zero_on_tap.hpp"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace tamberlo {
namespace {

class ZeroTapSelector : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field == nullptr || event->type() != QEvent::MouseButtonRelease) return false;
    bool ok = false;
    const double value = field->text().trimmed().toDouble(&ok);
    // After the release has placed the cursor.
    if (ok && value == 0) QTimer::singleShot(0, field, [field] { field->selectAll(); });
    return false;
  }
};

}  // namespace

void selectZeroOnTap(QLineEdit* field) { field->installEventFilter(new ZeroTapSelector(field)); }

}  // namespace tamberlo

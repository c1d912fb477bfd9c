#include "features/admin/pack_qty_field.hpp"

#include <QEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace tamberlo {
namespace {

class PackQtyTapSelect : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field && event->type() == QEvent::MouseButtonRelease && packQtyOf(field) == 0) {
      QTimer::singleShot(0, field, [field] { field->selectAll(); });
    }
    return false;
  }
};

}  // namespace

QLineEdit* makePackQtyField(const QString& text) {
  auto* field = new QLineEdit(text);
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), field));
  field->installEventFilter(new PackQtyTapSelect(field));
  return field;
}

double packQtyOf(const QLineEdit* field) {
  bool ok = false;
  const double value = field->text().trimmed().toDouble(&ok);
  return ok ? value : 0;
}

}  // namespace tamberlo

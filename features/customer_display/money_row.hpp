#pragma once

#include <QWidget>

namespace tamberlo {

// A label on the left and a money text on the right, in one of three looks.
enum class MoneyRowKind { plain, muted, emphasised };

QWidget* moneyRow(const QString& label, const QString& value, MoneyRowKind kind);

}  // namespace tamberlo

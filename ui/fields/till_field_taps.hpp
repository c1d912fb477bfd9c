#pragma once

#include <QString>
#include <functional>

class QLineEdit;

namespace tamberlo {

// A tap in the field selects its whole text; with `when`, only while the
// text passes it.
void selectAllOnTap(QLineEdit* field, std::function<bool(const QString& text)> when = {});

}  // namespace tamberlo

/*
 * Replaces Qt's process-wide default locale, which default-constructed QLocale objects take on.
 */
#include "app/thai_locale.hpp"

#include <QLocale>

namespace tamberlo {

void setDefaultThaiLocale() { QLocale::setDefault(QLocale(QLocale::Thai, QLocale::Thailand)); }

}  // namespace tamberlo

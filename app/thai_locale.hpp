#pragma once

namespace tamberlo {

// Dates, numbers and month names are formatted as in Thailand from here on.
void setDefaultThaiLocale();

}  // namespace tamberlo

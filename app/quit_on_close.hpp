#pragma once

class QWidget;

namespace tamberlo {

// Closing `window` ends the run with exit code 0, whatever other windows
// (the customer display's) are still open.
void quitOnClose(QWidget& window);

}  // namespace tamberlo

#pragma once

class QLineEdit;

namespace tamberlo {

// A tap on the field while its text reads as the number zero (trimmed,
// commas dropped) selects the whole text, so the next key replaces it
// instead of typing "050" or "01,000".
void selectZeroOnTap(QLineEdit* field);

}  // namespace tamberlo
